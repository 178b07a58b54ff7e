// AnimationManager_Z: the animation resources by class and key (gData.m_pAnimationManager).
// Least form: the tables of its base only.
#pragma once
#include "Types.h"
#include "Core/ClassNameResManager_Z.h"

class AnimationManager_Z : public ClassNameResManager_Z {
public:
                    AnimationManager_Z();
    virtual         ~AnimationManager_Z();
};
