// CameraZone_Z: a camera zone.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/SplineZone_Z.h"

#include "Agents/CameraZone_ZHdl.h"

class CameraZone_Z : public SplineZone_Z {
    REGISTRY_CLASS_Z(CameraZone_Z, SplineZone_Z)
public:
                    CameraZone_Z();
    void            Load(void** ppData) override;
};
