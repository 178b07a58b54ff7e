// SequenceAnim_Z ("SequenceAnim"): a one-channel sequence of animations played by an
// animation player. Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/SequenceManager_Z.h"

HANDLE_CLASS_Z(SequenceAnim_Z)

class SequenceAnim_Z : public SequenceManager_Z {
    REGISTRY_CLASS_Z(SequenceAnim_Z, SequenceManager_Z)
public:
                    SequenceAnim_Z();
    void            Load(void** ppData) override;
    void            ManipulatorSetResource(const BaseObject_ZHdl& resource, long channel) override;
};
