// AnimationManager_Z: the animation resources by class and key (gData.m_pAnimationManager).
// Least form: holds nothing yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class AnimationManager_Z : public HeapObject_Z {
public:
                    AnimationManager_Z();
    virtual         ~AnimationManager_Z();
};
