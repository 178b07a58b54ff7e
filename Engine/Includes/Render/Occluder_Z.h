// Occluder_Z: an occluding zone volume.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/SplineZone_Z.h"

HANDLE_CLASS_Z(Occluder_Z)

class Occluder_Z : public SplineZone_Z {
    REGISTRY_CLASS_Z(Occluder_Z, SplineZone_Z)
public:
                    Occluder_Z();
    void            Load(void** ppData) override;
};
