// DynamicAnim1_Z ("DynamicAnim1"): the dynamic bones of a skeleton as chains of points: each
// point lags behind its animated place on a positional spring, and each bone of a chain
// turns to point at its lagging child. Hidden bones (node flag 0x2000 clear) blend to their
// animated place over 0.3 s. Reached only through the class registry. Fixed records.
#pragma once
#include "Anim/DynamicAnim_Z.h"

HANDLE_CLASS_Z(DynamicAnim1_Z)

class DynamicAnim1_Z : public DynamicAnim_Z {
    REGISTRY_CLASS_Z(DynamicAnim1_Z, DynamicAnim_Z)
public:
    static constexpr f32 BLEND_TIME = 0.3f;

    struct Point_Z {
        Node_Z*     m_pNode = nullptr;
        Vec3f       m_Velocity{0.0f, 0.0f, 0.0f};
        Vec3f       m_RestTranslation{0.0f, 0.0f, 0.0f};
        Vec3f       m_WorldPosition{0.0f, 0.0f, 0.0f};
        Vec3f       m_Target{0.0f, 0.0f, 0.0f};
        Quat        m_RestRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3f       m_Previous{0.0f, 0.0f, 0.0f};
        s32         m_Child = -1;
        f32         m_Stiffness = 0.0f;
        f32         m_Blend = 0.0f;
        Vec3f       m_Snapshot{0.0f, 0.0f, 0.0f};
    };

                    DynamicAnim1_Z();
                    ~DynamicAnim1_Z() override;
    void            Load(void** ppData) override;
    void            SetSkel(Skel_Z* skel) override;
    void            Update(f32 dt) override;        // dt <= 0: only the forces are emptied
    // Stored as given: centre, radius, strength, band factor x radius.
    void            AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor) override;
    virtual Vec3f   CalcStrength(const Vec3f& position) { return CalcExternalForce(position); }

    s32             GetNbPoints() const             { return m_NbPoints; }
    Point_Z&        GetPoint(s32 i)                 { return m_Points[i]; }
    s32             GetNbChains() const             { return m_NbChains; }
    s32             GetChain(s32 i) const           { return m_Chains[i]; }

private:
    u8              m_bFirst = 0;
    Point_Z         m_Points[NB_BONES];
    s32             m_NbPoints = 0;
    s32             m_Chains[NB_BONES];
    s32             m_NbChains = 0;
};
