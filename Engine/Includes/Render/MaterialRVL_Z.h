// MaterialRVL_Z: the console material, created for the class name "Material".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Material_Z.h"

HANDLE_CLASS_Z(MaterialRVL_Z)

class MaterialRVL_Z : public Material_Z {
    REGISTRY_CLASS_Z(MaterialRVL_Z, Material_Z)
public:
                    MaterialRVL_Z();
    void            Load(void** ppData) override;
};
