// SkelRVL_Z: the console skeleton, created for the class name "Skel".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/Skel_Z.h"

HANDLE_CLASS_Z(SkelRVL_Z)

class SkelRVL_Z : public Skel_Z {
    REGISTRY_CLASS_Z(SkelRVL_Z, Skel_Z)
public:
                    SkelRVL_Z();
    void            Load(void** ppData) override;
};
