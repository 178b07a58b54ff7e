// SurfaceDatas_Z: the instance data of a patch surface.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/PointsDatas_Z.h"

HANDLE_CLASS_Z(SurfaceDatas_Z)

class SurfaceDatas_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(SurfaceDatas_Z, PointsDatas_Z)
public:
                    SurfaceDatas_Z();
    void            Load(void** ppData) override;
};
