// InGameHUDObject: a HUD object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameElement.h"

HANDLE_CLASS_Z(InGameHUDObject)

class InGameHUDObject : public InGameElement {
    REGISTRY_CLASS_Z(InGameHUDObject, InGameElement)
};
