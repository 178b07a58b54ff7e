// WormEnemyMove_Z: the mover of the worms.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectsMove_Z.h"

HANDLE_CLASS_Z(WormEnemyMove_Z)

class WormEnemyMove_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(WormEnemyMove_Z, ObjectsMove_Z)
};
