// RotShape_Z: a set of camera-facing sprites.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/Points_Z.h"

HANDLE_CLASS_Z(RotShape_Z)

class RotShape_Z : public Points_Z {
    REGISTRY_CLASS_Z(RotShape_Z, Points_Z)
public:
                    RotShape_Z();
    void            Load(void** ppData) override;
};
