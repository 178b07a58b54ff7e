// CameraEngineZone_Z: the camera engine of camera zones.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/CameraEngine_Z.h"

HANDLE_CLASS_Z(CameraEngineZone_Z)

class CameraEngineZone_Z : public CameraEngine_Z {
    REGISTRY_CLASS_Z(CameraEngineZone_Z, CameraEngine_Z)
public:
                    CameraEngineZone_Z();
    void            Load(void** ppData) override;
};
