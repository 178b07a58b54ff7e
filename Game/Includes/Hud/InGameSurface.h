// InGameSurface: a HUD surface.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameHUDObject.h"

HANDLE_CLASS_Z(InGameSurface)

class InGameSurface : public InGameHUDObject {
    REGISTRY_CLASS_Z(InGameSurface, InGameHUDObject)
};
