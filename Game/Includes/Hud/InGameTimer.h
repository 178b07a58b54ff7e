// InGameTimer: a HUD timer.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameCounter.h"

HANDLE_CLASS_Z(InGameTimer)

class InGameTimer : public InGameCounter {
    REGISTRY_CLASS_Z(InGameTimer, InGameCounter)
};
