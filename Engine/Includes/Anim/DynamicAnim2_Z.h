// DynamicAnim2_Z: a dynamic animation.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/DynamicAnim_Z.h"

HANDLE_CLASS_Z(DynamicAnim2_Z)

class DynamicAnim2_Z : public DynamicAnim_Z {
    REGISTRY_CLASS_Z(DynamicAnim2_Z, DynamicAnim_Z)
public:
                    DynamicAnim2_Z();
    void            Load(void** ppData) override;
};
