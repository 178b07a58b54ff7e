// SequenceMixAnim_Z: a four-channel animation sequence.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/SequenceManager_Z.h"

HANDLE_CLASS_Z(SequenceMixAnim_Z)

class SequenceMixAnim_Z : public SequenceManager_Z {
    REGISTRY_CLASS_Z(SequenceMixAnim_Z, SequenceManager_Z)
public:
                    SequenceMixAnim_Z();
    void            Load(void** ppData) override;
};
