// TrainMove_Z: the train's mover.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Actors/OtherMove_Z.h"

HANDLE_CLASS_Z(TrainMove_Z)

class TrainMove_Z : public OtherMove_Z {
    REGISTRY_CLASS_Z(TrainMove_Z, OtherMove_Z)
};
