// Hedge: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Race/RaceObstacle.h"

HANDLE_CLASS_Z(Hedge)

class Hedge : public RaceObstacle {
    AGENT_CLASS_Z(Hedge, RaceObstacle)
public:
    static void     InitClass()                     { RaceObstacle::InitClass(); DeclareClass<Hedge>({}); }
};
