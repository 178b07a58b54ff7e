// RaceGameAgent_Z: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Missions/MissionLogicAgent_Z.h"

HANDLE_CLASS_Z(RaceGameAgent_Z)

class RaceGameAgent_Z : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(RaceGameAgent_Z, MissionLogicAgent_Z)
public:
    static void     InitClass()                     { MissionLogicAgent_Z::InitClass(); DeclareClass<RaceGameAgent_Z>({}); }
};
