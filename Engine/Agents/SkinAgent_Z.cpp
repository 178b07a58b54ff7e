/*
 * Sets up an agent with the skin flag on and the sequence flag off, and declares one behavior,
 * Act. When a touch message arrives, Act cancels any touch-end message already timed to itself,
 * plays the reaction animation on channel 0 and times a touch-end for that animation's duration.
 * The behavior stops once a touch-end arrives with no new touch, and then plays the rest
 * animation.
 */
#include "Agents/SkinAgent_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/RVLGlobals.h"
#include "ABC_Message_Engine.h"

SkinAgent_Z::SkinAgent_Z()
{
    SetFlags(AGENT_FLAG_SKIN);
    ClearFlags(AGENT_FLAG_SEQUENCE);
}

void SkinAgent_Z::InitClass()
{
    AnimatedAgent_Z::InitClass();
    DeclareClass<SkinAgent_Z>({&SkinAgent_Z::Act});
}

f32 SkinAgent_Z::PlayOnChannel0(long animation)
{
    PlayAnim_Z* p = m_PlayAnim;
    // -1 tells the caller that nothing was played.
    if (!p) return -1.0f;
    Animation_ZHdl anim = GetAnimation(animation);
    Animation_Z* a = anim;
    if (!a) return -1.0f;
    p->SetAnim(anim, 0, true);
    return a->GetDuration();
}

int SkinAgent_Z::Act(behavior_state_type call, ABC_Behavior* b)
{
    return Behave(&SkinAgent_Z::Act, call, b, {}, [this](int value) -> int {
        switch (value) {
        // A touch in the same execution outweighs the end of the previous reaction.
        case BEHAVIOR_STOP_CONDITION: return Message(MSG_SKIN_TOUCH_END) && !Message(MSG_SKIN_TOUCH);
        case BEHAVIOR_ON_STOP:
            PlayOnChannel0(ANIM_REST);
            return 1;
        case BEHAVIOR_STEP_CONDITION: return Message(MSG_SKIN_TOUCH);
        case BEHAVIOR_STEP_ACTION: {
            // Flushing earlier ends makes a repeated touch restart the timing instead of ending on
            // the old animation's schedule.
            if (ABC_ScriptManager* runtime = gData.m_pScriptManager) runtime->FlushTimedMessagesTo(this, MSG_SKIN_TOUCH_END);
            // NOTE: without a player or a reaction animation nothing plays and no end is timed.
            const f32 duration = PlayOnChannel0(ANIM_REACTION);
            if (duration >= 0.0f) SendTimed(MSG_SKIN_TOUCH_END, this, duration, MSG_NO_PARAM);
            return 1;
        }
        default: return BEHAVIOR_NO_CODE;
        }
    });
}
