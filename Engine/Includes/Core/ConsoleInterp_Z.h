// ConsoleInterp_Z: the console script interpreter.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/Manipulator_Z.h"

HANDLE_CLASS_Z(ConsoleInterp_Z)

class ConsoleInterp_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ConsoleInterp_Z, Manipulator_Z)
public:
                    ConsoleInterp_Z();
    void            Load(void** ppData) override;
};
