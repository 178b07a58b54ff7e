// MaterialRVL_Z: the console material, the class created for the name "Material". It adds no
// field; EndLoad and Clone are Material_Z's.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/Material_Z.h"

HANDLE_CLASS_Z(MaterialRVL_Z)

class MaterialRVL_Z : public Material_Z {
    REGISTRY_CLASS_Z(MaterialRVL_Z, Material_Z)
public:
                    MaterialRVL_Z();
    void            EndLoad() override;
    void            Clone(Material_ZHdl& out) override;
};
