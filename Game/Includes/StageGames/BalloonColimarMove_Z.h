// BalloonColimarMove_Z: the mover of Colimar in the balloon game.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"

HANDLE_CLASS_Z(BalloonColimarMove_Z)

class BalloonColimarMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(BalloonColimarMove_Z, LodMove_Z)
};
