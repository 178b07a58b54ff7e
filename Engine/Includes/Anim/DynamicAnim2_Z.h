// DynamicAnim2_Z ("DynamicAnim2"): angular springs on the dynamic bones of a skeleton: each
// bone turns about its Z and -X axes toward its rest rotation, pushed by the acceleration of
// its place and by the external forces. The animation player creates it when its skeleton
// has a dynamic bone. Bone records are fixed (16); nothing allocated per frame.
#pragma once
#include "Anim/DynamicAnim_Z.h"

HANDLE_CLASS_Z(DynamicAnim2_Z)

class DynamicAnim2_Z : public DynamicAnim_Z {
    REGISTRY_CLASS_Z(DynamicAnim2_Z, DynamicAnim_Z)
public:
    struct Bone_Z {
        Node_Z*     m_pNode = nullptr;
        Quat        m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3f       m_Position{0.0f, 0.0f, 0.0f};
        Vec3f       m_LocalVelocity{0.0f, 0.0f, 0.0f};
        Quat        m_InvRest{1.0f, 0.0f, 0.0f, 0.0f};
        f32         m_Swing[2] = {0.0f, 0.0f};
        f32         m_Tension = 1.0f;
        f32         m_Inertia = 1.0f;
        f32         m_XFilter = 1.0f;
        f32         m_YFilter = 1.0f;
    };

                    DynamicAnim2_Z();
                    ~DynamicAnim2_Z() override;
    void            Load(void** ppData) override;
    void            SetSkel(Skel_Z* skel) override;
    void            SetNode(Node_Z* node) override  { m_pNode = node; }
    void            Reset() override;
    // Shown bones (node flag 0x2000) swing, then the skeleton's tree; the forces are used up.
    // dt <= 0 or no skeleton: only the forces are emptied.
    void            Update(f32 dt) override;
    // The sphere moves into the node's space; band = band factor x the untransformed radius.
    // Without a node it stays in world space.
    void            AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor) override;

    void            UpdateNode(s32 index, f32 dt);
    s32             GetNbBones() const              { return m_NbBones; }
    Bone_Z&         GetBone(s32 i)                  { return m_Bones[i]; }
    f32             GetFactor() const               { return m_Factor; }
    void            SetFactor(f32 f)                { m_Factor = f; }

    // q from a rotation vector r.
    static void     SetRotVector(Quat& q, const Vec3f& r);

private:
    f32             m_Factor = 1.0f;
    Bone_Z          m_Bones[NB_BONES];
    s32             m_NbBones = 0;
    s32             m_NbFound = 0;
    Node_Z*         m_pNode = nullptr;
    Skel_Z*         m_pSkel = nullptr;
};
