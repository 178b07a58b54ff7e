// SelfRunning_Z: a self-running mover.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(SelfRunning_Z)

class SelfRunning_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(SelfRunning_Z, Manipulator_Z)
public:
                    SelfRunning_Z();
    void            Load(void** ppData) override;
};
