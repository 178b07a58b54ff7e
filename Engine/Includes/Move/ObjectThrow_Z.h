// ObjectThrow_Z: the mover of thrown and carried objects.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectMove_Z.h"

HANDLE_CLASS_Z(ObjectThrow_Z)

class ObjectThrow_Z : public ObjectMove_Z {
    REGISTRY_CLASS_Z(ObjectThrow_Z, ObjectMove_Z)
public:
                    ObjectThrow_Z();
    void            Load(void** ppData) override;
};
