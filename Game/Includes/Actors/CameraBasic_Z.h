// CameraBasic_Z: the manipulator of the basic game camera.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(CameraBasic_Z)

class CameraBasic_Z : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(CameraBasic_Z, CameraEngineZone_Z)
};
