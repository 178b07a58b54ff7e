// SmellPlayerMove_Z: the smell game's player mover.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Actors/PlayerMove_Z.h"

HANDLE_CLASS_Z(SmellPlayerMove_Z)

class SmellPlayerMove_Z : public PlayerMove_Z {
    REGISTRY_CLASS_Z(SmellPlayerMove_Z, PlayerMove_Z)
};
