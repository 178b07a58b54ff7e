// GameMember_Z: the base of the agents that take part in a game (players, racers).
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/LodAgent_Z.h"

HANDLE_CLASS_Z(GameMember_Z)

class GameMember_Z : public LodAgent_Z {
    AGENT_CLASS_Z(GameMember_Z, LodAgent_Z)
public:
    static void     InitClass()                     { LodAgent_Z::InitClass(); DeclareClass<GameMember_Z>({}); }
};
