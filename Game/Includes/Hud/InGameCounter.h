// InGameCounter: a HUD counter.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameHUDText.h"

HANDLE_CLASS_Z(InGameCounter)

class InGameCounter : public InGameHUDText {
    REGISTRY_CLASS_Z(InGameCounter, InGameHUDText)
};
