// SeedMirabineMove_Z: the mover of Mirabine in the seed game.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Actors/OtherMove_Z.h"

HANDLE_CLASS_Z(SeedMirabineMove_Z)

class SeedMirabineMove_Z : public OtherMove_Z {
    REGISTRY_CLASS_Z(SeedMirabineMove_Z, OtherMove_Z)
};
