// InGameOrthoObjects_Z: an orthographic 3D layer.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/InGameObjects_Z.h"

HANDLE_CLASS_Z(InGameOrthoObjects_Z)

class InGameOrthoObjects_Z : public InGameObjects_Z {
    REGISTRY_CLASS_Z(InGameOrthoObjects_Z, InGameObjects_Z)
public:
                    InGameOrthoObjects_Z();
    void            Load(void** ppData) override;
};
