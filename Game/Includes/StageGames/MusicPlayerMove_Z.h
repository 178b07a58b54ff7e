// MusicPlayerMove_Z: the music game's player mover.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"

HANDLE_CLASS_Z(MusicPlayerMove_Z)

class MusicPlayerMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(MusicPlayerMove_Z, LodMove_Z)
};
