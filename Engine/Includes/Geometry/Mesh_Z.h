// Mesh_Z: a mesh object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/Points_Z.h"

HANDLE_CLASS_Z(Mesh_Z)

class Mesh_Z : public Points_Z {
    REGISTRY_CLASS_Z(Mesh_Z, Points_Z)
public:
                    Mesh_Z();
    void            Load(void** ppData) override;
};
