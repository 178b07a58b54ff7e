// ResourceObject_Z: the empty base of every class loaded from a big file as a resource
// of its own ("ResourceObject", registered without factory). Adds nothing.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(ResourceObject_Z)

class ResourceObject_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(ResourceObject_Z, BaseObject_Z)
public:
                            ResourceObject_Z();
                            ~ResourceObject_Z() override;
};
