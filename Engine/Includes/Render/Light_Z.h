// Light_Z: a directional or ambient light scene object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Light_Z)

class Light_Z : public Object_Z {
    REGISTRY_CLASS_Z(Light_Z, Object_Z)
public:
                    Light_Z();
    void            Load(void** ppData) override;
};
