// InGameOrthoObjects_Z: an orthographic 3D layer.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/InGameObjects_Z.h"

HANDLE_CLASS_Z(InGameOrthoObjects_Z)

class InGameOrthoObjects_Z : public InGameObjects_Z {
    REGISTRY_CLASS_Z(InGameOrthoObjects_Z, InGameObjects_Z)
public:
                    InGameOrthoObjects_Z();
    void            Load(void** ppData) override;
};
