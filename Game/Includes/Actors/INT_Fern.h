// INT_Fern: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/InteractiveObjectAgent.h"

HANDLE_CLASS_Z(INT_Fern)

class INT_Fern : public InteractiveObjectAgent {
    AGENT_CLASS_Z(INT_Fern, InteractiveObjectAgent)
public:
    static void     InitClass()                     { InteractiveObjectAgent::InitClass(); DeclareClass<INT_Fern>({}); }
};
