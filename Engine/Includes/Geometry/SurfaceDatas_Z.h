// SurfaceDatas_Z: the instance data of a patch surface.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/PointsDatas_Z.h"

HANDLE_CLASS_Z(SurfaceDatas_Z)

class SurfaceDatas_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(SurfaceDatas_Z, PointsDatas_Z)
public:
                    SurfaceDatas_Z();
    void            Load(void** ppData) override;
};
