// WarpRVL_Z: the console sky warp, created for the class name "Warp".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Warp_Z.h"

HANDLE_CLASS_Z(WarpRVL_Z)

class WarpRVL_Z : public Warp_Z {
    REGISTRY_CLASS_Z(WarpRVL_Z, Warp_Z)
public:
                    WarpRVL_Z();
    void            Load(void** ppData) override;
};
