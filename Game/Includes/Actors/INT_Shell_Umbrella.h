// INT_Shell_Umbrella: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/InteractiveObjectAgent.h"

HANDLE_CLASS_Z(INT_Shell_Umbrella)

class INT_Shell_Umbrella : public InteractiveObjectAgent {
    AGENT_CLASS_Z(INT_Shell_Umbrella, InteractiveObjectAgent)
public:
    static void     InitClass()                     { InteractiveObjectAgent::InitClass(); DeclareClass<INT_Shell_Umbrella>({}); }
};
