// Warp_Z: a sky warp drawn first each frame.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Warp_Z)

class Warp_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Warp_Z, BaseObject_Z)
public:
                    Warp_Z();
    void            Load(void** ppData) override;
};
