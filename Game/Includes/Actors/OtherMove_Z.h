// OtherMove_Z: the mover of the other characters.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"

HANDLE_CLASS_Z(OtherMove_Z)

class OtherMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(OtherMove_Z, LodMove_Z)
};
