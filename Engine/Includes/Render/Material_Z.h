// Material_Z: a material: colours, textures and render flags.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Material_Z)

class Material_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Material_Z, BaseObject_Z)
public:
                    Material_Z();
    void            Load(void** ppData) override;
    virtual void    Clone(Material_ZHdl& out);      // a copy in out; out null here
};
