// ObjectThrow_Z: the mover of thrown and carried objects.
// Least form for now: constructs and loads only its base and answers the agents' calls with
// neutral values; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectMove_Z.h"

HANDLE_CLASS_Z(ObjectThrow_Z)

// The launch record of a throw: twelve floats (the first the vertical acceleration), two
// vectors, an index, a vector, a float, a vector; then the owner exempt from the thrown
// object's collisions and one more handle.
struct ObjectMoveData_Z {
    f32             m_fGravity = 0.0f;
    f32             m_fParams[11] = {};
    Vec3f           m_Dir0{0.0f, 0.0f, 0.0f};
    Vec3f           m_Dir1{0.0f, 0.0f, 0.0f};
    s32             m_nIndex = 0;
    Vec3f           m_Dir2{0.0f, 0.0f, 0.0f};
    f32             m_fFactor = 0.0f;
    Vec3f           m_Dir3{0.0f, 0.0f, 0.0f};
    ObjectMove_ZHdl m_OwnerNoCollision;
    BaseObject_ZHdl m_Other;
};

class ObjectThrow_Z : public ObjectMove_Z {
    REGISTRY_CLASS_Z(ObjectThrow_Z, ObjectMove_Z)
public:
                    ObjectThrow_Z();
    void            Load(void** ppData) override;
    virtual void    EndLiveTimeObject()             {}     // ends the flying object's life time
};
