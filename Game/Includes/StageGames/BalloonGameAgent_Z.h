// BalloonGameAgent_Z: an agent of the stage-file games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Missions/MissionLogicAgent_Z.h"

HANDLE_CLASS_Z(BalloonGameAgent_Z)

class BalloonGameAgent_Z : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(BalloonGameAgent_Z, MissionLogicAgent_Z)
public:
    static void     InitClass()                     { MissionLogicAgent_Z::InitClass(); DeclareClass<BalloonGameAgent_Z>({}); }
};
