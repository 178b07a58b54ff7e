// RotShapeData_Z: the instance data of a sprite set.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/PointsDatas_Z.h"

HANDLE_CLASS_Z(RotShapeData_Z)

class RotShapeData_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(RotShapeData_Z, PointsDatas_Z)
public:
                    RotShapeData_Z();
    void            Load(void** ppData) override;
};
