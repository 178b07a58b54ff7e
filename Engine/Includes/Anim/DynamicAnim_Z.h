// DynamicAnim_Z: the base of the dynamic-bone manipulators ("DynamicAnim", no factory): the
// bones DYN0 to DYN15 of one skeleton swing behind its animation, run in update group 5
// after the animation players. Holds the external forces of the frame: two fixed lists of
// 8 (conic, spherical), filled while active and emptied by each update. Its subclasses are
// created by the class registry (main heap); main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"

HANDLE_CLASS_Z(DynamicAnim_Z)

class Node_Z;
class Skel_Z;
class UserDefine_Z;

// A force drawing points toward its origin inside a cone.
struct ConicForce_Z {
    Vec3f           m_Origin{0.0f, 0.0f, 0.0f};
    Vec3f           m_Direction{0.0f, 0.0f, 1.0f};
    f32             m_Strength = 0.0f;
    f32             m_InnerCos = 1.0f;
    f32             m_OuterCos = 0.0f;
    f32             m_Near = 0.0f;
    f32             m_Band = 0.0f;
};

// A force pushing points away from its centre.
struct SphericForce_Z {
    Vec3f           m_Center{0.0f, 0.0f, 0.0f};
    f32             m_Radius = 0.0f;
    f32             m_Strength = 0.0f;
    f32             m_Band = 0.0f;
};

class DynamicAnim_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(DynamicAnim_Z, Manipulator_Z)
public:
    static constexpr s32 NB_BONES  = 16;
    static constexpr s32 NB_FORCES = 8;

                    DynamicAnim_Z();
    void            Load(void** ppData) override;
    void            Init() override;               // the activable's, then update group 5
    void            Reset() override                {}

    virtual void    SetNode(Node_Z*)                {}
    virtual void    SetSkel(Skel_Z*)                {}
    // Recorded for the next update, only while active; a full list overwrites its eighth.
    virtual void    AddConicForce(const Vec3f& origin, const Vec3f& direction, float strength, float innerCos,
                                  float outerCos, float nearDistance, float band);
    virtual void    AddSphericForce(const Sphere_Z& sphere, float strength, float bandFactor);

    // The sum of the recorded forces at a position.
    Vec3f           CalcExternalForce(const Vec3f& position) const;
    s32             GetNbConicForces() const        { return m_NbConic; }
    s32             GetNbSphericForces() const      { return m_NbSpheric; }
    const ConicForce_Z& GetConicForce(s32 i) const  { return m_Conic[i]; }
    const SphericForce_Z& GetSphericForce(s32 i) const { return m_Spheric[i]; }

    // "DYN_XFILTER n", "DYN_YFILTER n", "DYN_TENSION n" of a bone's user text: n / 100
    // limited to 0..1; a missing line leaves the value as it is.
    static void     ReadBoneProperties(UserDefine_Z* text, f32& xFilter, f32& yFilter, f32& tension);

protected:
    void            StoreSpheric(const SphericForce_Z& force);
    void            ClearForces()                   { m_NbConic = m_NbSpheric = 0; }

    ConicForce_Z    m_Conic[NB_FORCES];
    SphericForce_Z  m_Spheric[NB_FORCES];
    s32             m_NbConic = 0;
    s32             m_NbSpheric = 0;
};
