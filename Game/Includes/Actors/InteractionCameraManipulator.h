// InteractionCameraManipulator: the manipulator of the interaction camera.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/CameraEngineZone_Z.h"

HANDLE_CLASS_Z(InteractionCameraManipulator)

class InteractionCameraManipulator : public CameraEngineZone_Z {
    REGISTRY_CLASS_Z(InteractionCameraManipulator, CameraEngineZone_Z)
};
