// Object_Z: the shared scene object that nodes show (kind, flags, bounding sphere).
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(Object_Z)

class Object_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Object_Z, ResourceObject_Z)
public:
                    Object_Z();
    void            Load(void** ppData) override;
};
