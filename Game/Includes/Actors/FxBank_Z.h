// FxBank_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(FxBank_Z)

class FxBank_Z : public Agent_Z {
    AGENT_CLASS_Z(FxBank_Z, Agent_Z)
public:
    static void     InitClass()                     { Agent_Z::InitClass(); DeclareClass<FxBank_Z>({}); }
};
