// SplineZone_Z: a spline zone object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/Spline_Z.h"

HANDLE_CLASS_Z(SplineZone_Z)

class SplineZone_Z : public Spline_Z {
    REGISTRY_CLASS_Z(SplineZone_Z, Spline_Z)
public:
                    SplineZone_Z();
    void            Load(void** ppData) override;
};
