// ObjectsBounce_Z: the mover of bouncing objects.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectsMove_Z.h"

HANDLE_CLASS_Z(ObjectsBounce_Z)

class ObjectsBounce_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(ObjectsBounce_Z, ObjectsMove_Z)
public:
                    ObjectsBounce_Z();
    void            Load(void** ppData) override;
};
