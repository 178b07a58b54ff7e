// DynamicAnim1_Z: a dynamic animation.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/DynamicAnim_Z.h"

HANDLE_CLASS_Z(DynamicAnim1_Z)

class DynamicAnim1_Z : public DynamicAnim_Z {
    REGISTRY_CLASS_Z(DynamicAnim1_Z, DynamicAnim_Z)
public:
                    DynamicAnim1_Z();
    void            Load(void** ppData) override;
};
