// InGameObjectsRVL_Z: the console 3D layer, created for "InGameObjects".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/InGameObjects_Z.h"

HANDLE_CLASS_Z(InGameObjectsRVL_Z)

class InGameObjectsRVL_Z : public InGameObjects_Z {
    REGISTRY_CLASS_Z(InGameObjectsRVL_Z, InGameObjects_Z)
public:
                    InGameObjectsRVL_Z();
    void            Load(void** ppData) override;
};
