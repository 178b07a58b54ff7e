#include "Agents/AnimatedAgent_Z.h"

AnimatedAgent_Z::AnimatedAgent_Z() = default;

void AnimatedAgent_Z::InitClass()
{
    AnimatedMsgAgent_Z::InitClass();
    DeclareClass<AnimatedAgent_Z>({});
}
