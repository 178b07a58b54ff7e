// RotShapeRVL_Z: the console sprite set, created for "RotShape".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/RotShape_Z.h"

HANDLE_CLASS_Z(RotShapeRVL_Z)

class RotShapeRVL_Z : public RotShape_Z {
    REGISTRY_CLASS_Z(RotShapeRVL_Z, RotShape_Z)
public:
                    RotShapeRVL_Z();
    void            Load(void** ppData) override;
};
