// BalloonGameManager: the per-frame part of the balloon game.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(BalloonGameManager)

class BalloonGameManager : public Manipulator_Z {
    REGISTRY_CLASS_Z(BalloonGameManager, Manipulator_Z)
};
