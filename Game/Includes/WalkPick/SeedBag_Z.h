// SeedBag_Z: an agent of the walk-and-pick games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/ClickableObjectAgent.h"

HANDLE_CLASS_Z(SeedBag_Z)

class SeedBag_Z : public ClickableObjectAgent {
    AGENT_CLASS_Z(SeedBag_Z, ClickableObjectAgent)
public:
    static void     InitClass()                     { ClickableObjectAgent::InitClass(); DeclareClass<SeedBag_Z>({}); }
};
