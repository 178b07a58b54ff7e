// InGameObjects_Z: a 3D layer that carries HUD objects.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/ManipulatorDraw_Z.h"

HANDLE_CLASS_Z(InGameObjects_Z)

class InGameObjects_Z : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(InGameObjects_Z, ManipulatorDraw_Z)
public:
                    InGameObjects_Z();
    void            Load(void** ppData) override;
};
