// Sound_Z: a sound resource.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(Sound_Z)

class Sound_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Sound_Z, ResourceObject_Z)
public:
                    Sound_Z();
    void            Load(void** ppData) override;
};
