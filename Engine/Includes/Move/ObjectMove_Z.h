// ObjectMove_Z: the mover of one object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/Manipulator_Z.h"

#include "Move/ObjectMove_ZHdl.h"

class ObjectMove_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ObjectMove_Z, Manipulator_Z)
public:
                    ObjectMove_Z();
    void            Load(void** ppData) override;
};
