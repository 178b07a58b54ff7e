// BalloonObj: an agent of the stage-file games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"

HANDLE_CLASS_Z(BalloonObj)

class BalloonObj : public AnimatedAgent_Z {
    AGENT_CLASS_Z(BalloonObj, AnimatedAgent_Z)
public:
    static void     InitClass()                     { AnimatedAgent_Z::InitClass(); DeclareClass<BalloonObj>({}); }
};
