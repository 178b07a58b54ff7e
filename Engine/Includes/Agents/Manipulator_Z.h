// Manipulator_Z: an activable that works for an agent or a game.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Agents/Activable_Z.h"

HANDLE_CLASS_Z(Manipulator_Z)

class Manipulator_Z : public Activable_Z {
    REGISTRY_CLASS_Z(Manipulator_Z, Activable_Z)
public:
                    Manipulator_Z();
    void            Load(void** ppData) override;
};
