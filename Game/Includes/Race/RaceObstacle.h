// RaceObstacle: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"

HANDLE_CLASS_Z(RaceObstacle)

class RaceObstacle : public AnimatedAgent_Z {
    AGENT_CLASS_Z(RaceObstacle, AnimatedAgent_Z)
public:
    static void     InitClass()                     { AnimatedAgent_Z::InitClass(); DeclareClass<RaceObstacle>({}); }
};
