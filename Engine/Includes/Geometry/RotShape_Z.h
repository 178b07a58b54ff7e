// RotShape_Z: a set of camera-facing sprites.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Points_Z.h"

HANDLE_CLASS_Z(RotShape_Z)

class RotShape_Z : public Points_Z {
    REGISTRY_CLASS_Z(RotShape_Z, Points_Z)
public:
                    RotShape_Z();
    void            Load(void** ppData) override;
};
