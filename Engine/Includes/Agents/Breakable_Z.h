// Breakable_Z: a throwable agent that breaks.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Throwable_Z.h"

HANDLE_CLASS_Z(Breakable_Z)

class Breakable_Z : public Throwable_Z {
    AGENT_CLASS_Z(Breakable_Z, Throwable_Z)
public:
                    Breakable_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
