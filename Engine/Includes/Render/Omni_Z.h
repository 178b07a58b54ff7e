// Omni_Z: a point light scene object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Omni_Z)

class Omni_Z : public Object_Z {
    REGISTRY_CLASS_Z(Omni_Z, Object_Z)
public:
                    Omni_Z();
    void            Load(void** ppData) override;
};
