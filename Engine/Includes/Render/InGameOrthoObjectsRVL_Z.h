// InGameOrthoObjectsRVL_Z: the console orthographic 3D layer, created for "InGameOrthoObjects".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/InGameOrthoObjects_Z.h"

HANDLE_CLASS_Z(InGameOrthoObjectsRVL_Z)

class InGameOrthoObjectsRVL_Z : public InGameOrthoObjects_Z {
    REGISTRY_CLASS_Z(InGameOrthoObjectsRVL_Z, InGameOrthoObjects_Z)
public:
                    InGameOrthoObjectsRVL_Z();
    void            Load(void** ppData) override;
};
