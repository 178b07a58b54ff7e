// AnimFrame_Z: the key-framed tracks of one world node.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/Manipulator_Z.h"

#include "Anim/AnimFrame_ZHdl.h"

class AnimFrame_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(AnimFrame_Z, Manipulator_Z)
public:
                    AnimFrame_Z();
    void            Load(void** ppData) override;
    // Starts the animation after delay seconds (0: at once) at time, with previous as the
    // previous time when not negative; does nothing yet.
    void            DoStart(f32 delay, f32 time, f32 previous);
};
