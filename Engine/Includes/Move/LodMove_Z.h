// LodMove_Z: the mover of characters.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/ObjectThrow_Z.h"

#include "Move/LodMove_ZHdl.h"

class LodMove_Z : public ObjectThrow_Z {
    REGISTRY_CLASS_Z(LodMove_Z, ObjectThrow_Z)
public:
                    LodMove_Z();
    void            Load(void** ppData) override;
};
