// SkinRVL_Z: the console skin, created for the class name "Skin".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Skin_Z.h"

HANDLE_CLASS_Z(SkinRVL_Z)

class SkinRVL_Z : public Skin_Z {
    REGISTRY_CLASS_Z(SkinRVL_Z, Skin_Z)
public:
                    SkinRVL_Z();
    void            Load(void** ppData) override;
};
