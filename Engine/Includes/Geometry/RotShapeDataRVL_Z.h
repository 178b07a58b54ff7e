// RotShapeDataRVL_Z: the console sprite-set data, created for "RotShapeData".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/RotShapeData_Z.h"

HANDLE_CLASS_Z(RotShapeDataRVL_Z)

class RotShapeDataRVL_Z : public RotShapeData_Z {
    REGISTRY_CLASS_Z(RotShapeDataRVL_Z, RotShapeData_Z)
public:
                    RotShapeDataRVL_Z();
    void            Load(void** ppData) override;
};
