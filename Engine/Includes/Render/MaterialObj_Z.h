// MaterialObj_Z: a library of material animations.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(MaterialObj_Z)

class MaterialObj_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(MaterialObj_Z, BaseObject_Z)
public:
                    MaterialObj_Z();
    void            Load(void** ppData) override;
};
