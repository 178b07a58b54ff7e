// SkateBonus: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Race/RaceBonus.h"

HANDLE_CLASS_Z(SkateBonus)

class SkateBonus : public RaceBonus {
    AGENT_CLASS_Z(SkateBonus, RaceBonus)
public:
    static void     InitClass()                     { RaceBonus::InitClass(); DeclareClass<SkateBonus>({}); }
};
