// PlayAnim_Z: the four-channel animation player.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Agents/Manipulator_Z.h"

#include "Anim/PlayAnim_ZHdl.h"

class PlayAnim_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(PlayAnim_Z, Manipulator_Z)
public:
                    PlayAnim_Z();
    void            Load(void** ppData) override;
};
