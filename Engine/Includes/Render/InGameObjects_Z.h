// InGameObjects_Z: a 3D layer that carries HUD objects.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Agents/ManipulatorDraw_Z.h"

HANDLE_CLASS_Z(InGameObjects_Z)

class InGameObjects_Z : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(InGameObjects_Z, ManipulatorDraw_Z)
public:
                    InGameObjects_Z();
    void            Load(void** ppData) override;
};
