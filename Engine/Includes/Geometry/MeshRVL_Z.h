// MeshRVL_Z: the console mesh, created for the class name "Mesh".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Mesh_Z.h"

HANDLE_CLASS_Z(MeshRVL_Z)

class MeshRVL_Z : public Mesh_Z {
    REGISTRY_CLASS_Z(MeshRVL_Z, Mesh_Z)
public:
                    MeshRVL_Z();
    void            Load(void** ppData) override;
};
