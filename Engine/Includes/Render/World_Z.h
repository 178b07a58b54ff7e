// World_Z: a loaded world: node tree, grids and scene objects.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/ResourceObject_Z.h"

HANDLE_CLASS_Z(World_Z)

class World_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(World_Z, ResourceObject_Z)
public:
                    World_Z();
    void            Load(void** ppData) override;
};
