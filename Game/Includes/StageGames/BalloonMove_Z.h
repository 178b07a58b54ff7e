// BalloonMove_Z: the mover of the balloons.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectsMove_Z.h"

HANDLE_CLASS_Z(BalloonMove_Z)

class BalloonMove_Z : public ObjectsMove_Z {
    REGISTRY_CLASS_Z(BalloonMove_Z, ObjectsMove_Z)
};
