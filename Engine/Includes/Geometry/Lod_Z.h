// Lod_Z: a level-of-detail object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Lod_Z)

class Lod_Z : public Object_Z {
    REGISTRY_CLASS_Z(Lod_Z, Object_Z)
public:
                    Lod_Z();
    void            Load(void** ppData) override;
};
