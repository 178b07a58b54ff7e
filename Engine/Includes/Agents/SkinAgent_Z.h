// SkinAgent_Z: the animated agent of a skinned node, without a sequence manager (flag 0x2
// set, 0x200 cleared). Touched (message 78), it plays its reaction, animation 5, and one
// animation length later (message 79, timed to itself) its rest animation 0 again; a new
// touch restarts the reaction and its timer. Created by the runtime's NewAgent (class
// registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"

HANDLE_CLASS_Z(SkinAgent_Z)

class SkinAgent_Z : public AnimatedAgent_Z {
    AGENT_CLASS_Z(SkinAgent_Z, AnimatedAgent_Z)
public:
    static constexpr long ANIM_REST     = 0;
    static constexpr long ANIM_REACTION = 5;

                    SkinAgent_Z();
    static void     InitClass();                   // the base's, then Act

    virtual int     Act(behavior_state_type call, ABC_Behavior* b);

protected:
    // Plays the animation on channel 0 with smoothing; its duration, or -1 when the agent has
    // no player or no such animation.
    f32             PlayOnChannel0(long animation);
};
