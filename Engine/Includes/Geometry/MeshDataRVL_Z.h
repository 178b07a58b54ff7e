// MeshDataRVL_Z: the console mesh data, created for "MeshData".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/MeshData_Z.h"

HANDLE_CLASS_Z(MeshDataRVL_Z)

class MeshDataRVL_Z : public MeshData_Z {
    REGISTRY_CLASS_Z(MeshDataRVL_Z, MeshData_Z)
public:
                    MeshDataRVL_Z();
    void            Load(void** ppData) override;
};
