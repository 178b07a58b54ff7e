// CookGameManager_Z: the per-frame part of the cooking game.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(CookGameManager_Z)

class CookGameManager_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(CookGameManager_Z, Manipulator_Z)
};
