// Other_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/LodAgent_Z.h"

HANDLE_CLASS_Z(Other_Z)

class Other_Z : public LodAgent_Z {
    AGENT_CLASS_Z(Other_Z, LodAgent_Z)
public:
    static void     InitClass()                     { LodAgent_Z::InitClass(); DeclareClass<Other_Z>({}); }
};
