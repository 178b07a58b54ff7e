// MeshData_Z: the instance data of a mesh.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/PointsDatas_Z.h"

HANDLE_CLASS_Z(MeshData_Z)

class MeshData_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(MeshData_Z, PointsDatas_Z)
public:
                    MeshData_Z();
    void            Load(void** ppData) override;
};
