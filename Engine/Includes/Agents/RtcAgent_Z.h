// RtcAgent_Z: the agent that plays a cut-scene.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedMsgAgent_Z.h"

HANDLE_CLASS_Z(RtcAgent_Z)

class RtcAgent_Z : public AnimatedMsgAgent_Z {
    AGENT_CLASS_Z(RtcAgent_Z, AnimatedMsgAgent_Z)
public:
                    RtcAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
