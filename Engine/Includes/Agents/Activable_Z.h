// Activable_Z: an object updated each frame while active.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Activable_Z)

class Activable_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Activable_Z, BaseObject_Z)
public:
                    Activable_Z();
    void            Load(void** ppData) override;
};
