// LodRVL_Z: the console level-of-detail object, created for "Lod".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Lod_Z.h"

HANDLE_CLASS_Z(LodRVL_Z)

class LodRVL_Z : public Lod_Z {
    REGISTRY_CLASS_Z(LodRVL_Z, Lod_Z)
public:
                    LodRVL_Z();
    void            Load(void** ppData) override;
};
