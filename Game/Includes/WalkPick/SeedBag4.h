// SeedBag4: an agent of the walk-and-pick games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "WalkPick/SeedBag_Z.h"

HANDLE_CLASS_Z(SeedBag4)

class SeedBag4 : public SeedBag_Z {
    AGENT_CLASS_Z(SeedBag4, SeedBag_Z)
public:
    static void     InitClass()                     { SeedBag_Z::InitClass(); DeclareClass<SeedBag4>({}); }
};
