// Throwable_Z: an agent that can be carried and thrown.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/MovingAgent_Z.h"

HANDLE_CLASS_Z(Throwable_Z)

class Throwable_Z : public MovingAgent_Z {
    AGENT_CLASS_Z(Throwable_Z, MovingAgent_Z)
public:
                    Throwable_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
