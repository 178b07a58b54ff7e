// SurfaceDataRVL_Z: the console patch-surface data, created for "SurfaceDatas".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/SurfaceDatas_Z.h"

HANDLE_CLASS_Z(SurfaceDataRVL_Z)

class SurfaceDataRVL_Z : public SurfaceDatas_Z {
    REGISTRY_CLASS_Z(SurfaceDataRVL_Z, SurfaceDatas_Z)
public:
                    SurfaceDataRVL_Z();
    void            Load(void** ppData) override;
};
