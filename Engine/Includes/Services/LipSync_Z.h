// LipSync_Z: a lip-sync resource.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(LipSync_Z)

class LipSync_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(LipSync_Z, ResourceObject_Z)
public:
                    LipSync_Z();
    void            Load(void** ppData) override;
};
