// WormFlower_04: an agent of the stage-file games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "StageGames/WormFlower.h"

HANDLE_CLASS_Z(WormFlower_04)

class WormFlower_04 : public WormFlower {
    AGENT_CLASS_Z(WormFlower_04, WormFlower)
public:
    static void     InitClass()                     { WormFlower::InitClass(); DeclareClass<WormFlower_04>({}); }
};
