// RaceLapinet: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Race/RaceBot_Z.h"

HANDLE_CLASS_Z(RaceLapinet)

class RaceLapinet : public RaceBot_Z {
    AGENT_CLASS_Z(RaceLapinet, RaceBot_Z)
public:
    static void     InitClass()                     { RaceBot_Z::InitClass(); DeclareClass<RaceLapinet>({}); }
};
