// LodDataRVL_Z: the console level-of-detail data, created for "LodData".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/LodData_Z.h"

HANDLE_CLASS_Z(LodDataRVL_Z)

class LodDataRVL_Z : public LodData_Z {
    REGISTRY_CLASS_Z(LodDataRVL_Z, LodData_Z)
public:
                    LodDataRVL_Z();
    void            Load(void** ppData) override;
};
