// SplineCamera_Z: the camera manipulator that follows a spline.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(SplineCamera_Z)

class SplineCamera_Z : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(SplineCamera_Z, CameraEngineZone_Z)
};
