// MaterialAnim_Z: a material animation.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

#include "Anim/MaterialAnim_ZHdl.h"

class MaterialAnim_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(MaterialAnim_Z, BaseObject_Z)
public:
                    MaterialAnim_Z();
    void            Load(void** ppData) override;
    void            DoStart();                      // starts the animation; does nothing yet
};
