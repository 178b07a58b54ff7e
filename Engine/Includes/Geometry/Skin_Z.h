// Skin_Z: a skinned mesh object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/Object_Z.h"

HANDLE_CLASS_Z(Skin_Z)

class Skin_Z : public Object_Z {
    REGISTRY_CLASS_Z(Skin_Z, Object_Z)
public:
                    Skin_Z();
    void            Load(void** ppData) override;
    // The handle of object i of the skin (skeleton clones read it); a null handle here.
    Object_ZHdl&    GetObject(int i);
};
