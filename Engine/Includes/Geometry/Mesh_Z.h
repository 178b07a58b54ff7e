// Mesh_Z: a mesh object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Points_Z.h"

HANDLE_CLASS_Z(Mesh_Z)

class Mesh_Z : public Points_Z {
    REGISTRY_CLASS_Z(Mesh_Z, Points_Z)
public:
                    Mesh_Z();
    void            Load(void** ppData) override;
};
