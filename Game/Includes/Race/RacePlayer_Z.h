// RacePlayer_Z: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/GameMember_Z.h"

HANDLE_CLASS_Z(RacePlayer_Z)

class RacePlayer_Z : public GameMember_Z {
    AGENT_CLASS_Z(RacePlayer_Z, GameMember_Z)
public:
    static void     InitClass()                     { GameMember_Z::InitClass(); DeclareClass<RacePlayer_Z>({}); }
};
