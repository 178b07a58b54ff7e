// Mud: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Race/RaceObstacle.h"

HANDLE_CLASS_Z(Mud)

class Mud : public RaceObstacle {
    AGENT_CLASS_Z(Mud, RaceObstacle)
public:
    static void     InitClass()                     { RaceObstacle::InitClass(); DeclareClass<Mud>({}); }
};
