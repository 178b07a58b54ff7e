// FocusCameraManipulator: the manipulator of the focus camera.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(FocusCameraManipulator)

class FocusCameraManipulator : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(FocusCameraManipulator, CameraEngineZone_Z)
};
