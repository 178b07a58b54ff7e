// InGameFile: a HUD layout file.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(InGameFile)

class InGameFile : public BaseObject_Z {
    REGISTRY_CLASS_Z(InGameFile, BaseObject_Z)
};
