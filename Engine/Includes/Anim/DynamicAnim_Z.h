// DynamicAnim_Z: the base of the dynamic animations.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Agents/Manipulator_Z.h"

HANDLE_CLASS_Z(DynamicAnim_Z)

class DynamicAnim_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(DynamicAnim_Z, Manipulator_Z)
public:
                    DynamicAnim_Z();
    void            Load(void** ppData) override;
};
