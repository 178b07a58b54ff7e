// ClickableObjectAgent: an object of the world the player can click.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/MovingAgent_Z.h"

HANDLE_CLASS_Z(ClickableObjectAgent)

class ClickableObjectAgent : public MovingAgent_Z {
    AGENT_CLASS_Z(ClickableObjectAgent, MovingAgent_Z)
public:
    static void     InitClass()                     { MovingAgent_Z::InitClass(); DeclareClass<ClickableObjectAgent>({}); }
};
