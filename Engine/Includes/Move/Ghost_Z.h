// Ghost_Z: the movement recorder and replayer.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

HANDLE_CLASS_Z(Ghost_Z)

class Ghost_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(Ghost_Z, Manipulator_Z)
public:
                    Ghost_Z();
    void            Load(void** ppData) override;
};
