// HFog_Z: a height-fog volume scene object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(HFog_Z)

class HFog_Z : public Object_Z {
    REGISTRY_CLASS_Z(HFog_Z, Object_Z)
public:
                    HFog_Z();
    void            Load(void** ppData) override;
};
