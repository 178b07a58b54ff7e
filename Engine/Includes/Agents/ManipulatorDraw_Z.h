// ManipulatorDraw_Z: a manipulator that also draws.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Agents/Manipulator_Z.h"

HANDLE_CLASS_Z(ManipulatorDraw_Z)

class ManipulatorDraw_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(ManipulatorDraw_Z, Manipulator_Z)
public:
                    ManipulatorDraw_Z();
    void            Load(void** ppData) override;
};
