// Fog_Z: a named fog resource without data of its own.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Fog_Z)

class Fog_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Fog_Z, BaseObject_Z)
public:
                    Fog_Z();
    void            Load(void** ppData) override;
};
