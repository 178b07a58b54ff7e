// Animation_Z: an animation resource.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Animation_Z)

class Animation_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Animation_Z, BaseObject_Z)
public:
                    Animation_Z();
    void            Load(void** ppData) override;
};
