/*
 * Agent whose messages name registered animation messages: Init and Reset activate behavior
 * category 0, and each message getter hands the last message parameter, as a handle, to the
 * animation manager.
 */
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/RVLGlobals.h"

AnimatedMsgAgent_Z::AnimatedMsgAgent_Z() = default;

void AnimatedMsgAgent_Z::InitClass()
{
    Agent_Z::InitClass();
    DeclareClass<AnimatedMsgAgent_Z>({});
}

void AnimatedMsgAgent_Z::Init()
{
    Agent_Z::Init();
    ActivateCategory(0);
}

void AnimatedMsgAgent_Z::Reset()
{
    Agent_Z::Reset();
    ActivateCategory(0);
}

s32 AnimatedMsgAgent_Z::GetNbMessage()
{
    // The animation manager is used with no null check, so it must exist whenever a message is
    // read.
    return gData.m_pAnimationManager->GetNbRegMessage(long(GetLastMessageParam()));
}

RegMessage_Z& AnimatedMsgAgent_Z::GetMessage()
{
    return gData.m_pAnimationManager->GetRegMessage(long(GetLastMessageParam()));
}

SkelMessage_Z& AnimatedMsgAgent_Z::GetSkelMessage() { return GetSkelMessage(long(GetLastMessageParam())); }

SkelMessage_Z& AnimatedMsgAgent_Z::GetSkelMessage(long handle)
{
    return gData.m_pAnimationManager->GetSkelMessage(handle);
}
