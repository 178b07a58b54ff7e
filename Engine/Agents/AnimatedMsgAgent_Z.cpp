#include "Agents/AnimatedMsgAgent_Z.h"

AnimatedMsgAgent_Z::AnimatedMsgAgent_Z() = default;

void AnimatedMsgAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<AnimatedMsgAgent_Z>({});
}
