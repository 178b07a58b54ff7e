// RacePommet: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Race/RacePlayer_Z.h"

HANDLE_CLASS_Z(RacePommet)

class RacePommet : public RacePlayer_Z {
    AGENT_CLASS_Z(RacePommet, RacePlayer_Z)
public:
    static void     InitClass()                     { RacePlayer_Z::InitClass(); DeclareClass<RacePommet>({}); }
};
