// Agent_Z: the engine agent, bound to one scene node.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/ABC_Agent.h"

HANDLE_CLASS_Z(Agent_Z)

class Agent_Z : public ABC_Agent {
    AGENT_CLASS_Z(Agent_Z, ABC_Agent)
public:
                    Agent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
