// MenuManager: the menu manager: fades, automatic saving, error screens.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/ManipulatorDraw_Z.h"

HANDLE_CLASS_Z(MenuManager)

class MenuManager : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(MenuManager, ManipulatorDraw_Z)
};
