// InGameHUDGroup: a group of HUD elements.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Hud/InGameElement.h"

HANDLE_CLASS_Z(InGameHUDGroup)

class InGameHUDGroup : public InGameElement {
    REGISTRY_CLASS_Z(InGameHUDGroup, InGameElement)
};
