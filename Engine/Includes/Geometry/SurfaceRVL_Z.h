// SurfaceRVL_Z: the console patch surface, created for "Surface".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Surface_Z.h"

HANDLE_CLASS_Z(SurfaceRVL_Z)

class SurfaceRVL_Z : public Surface_Z {
    REGISTRY_CLASS_Z(SurfaceRVL_Z, Surface_Z)
public:
                    SurfaceRVL_Z();
    void            Load(void** ppData) override;
};
