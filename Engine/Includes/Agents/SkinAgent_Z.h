// SkinAgent_Z: a skinned agent with a touch reaction.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"

HANDLE_CLASS_Z(SkinAgent_Z)

class SkinAgent_Z : public AnimatedAgent_Z {
    AGENT_CLASS_Z(SkinAgent_Z, AnimatedAgent_Z)
public:
                    SkinAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
