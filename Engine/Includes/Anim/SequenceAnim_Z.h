// SequenceAnim_Z: a one-channel animation sequence.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/SequenceManager_Z.h"

HANDLE_CLASS_Z(SequenceAnim_Z)

class SequenceAnim_Z : public SequenceManager_Z {
    REGISTRY_CLASS_Z(SequenceAnim_Z, SequenceManager_Z)
public:
                    SequenceAnim_Z();
    void            Load(void** ppData) override;
};
