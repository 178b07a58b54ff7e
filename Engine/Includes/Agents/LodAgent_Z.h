// LodAgent_Z: a level-of-detail agent with a character mover.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Throwable_Z.h"

HANDLE_CLASS_Z(LodAgent_Z)

class LodAgent_Z : public Throwable_Z {
    AGENT_CLASS_Z(LodAgent_Z, Throwable_Z)
public:
                    LodAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
