// ObjectDatas_Z: the per-node instance data of a scene object.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(ObjectDatas_Z)

class ObjectDatas_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(ObjectDatas_Z, ResourceObject_Z)
public:
                    ObjectDatas_Z();
    void            Load(void** ppData) override;
};
