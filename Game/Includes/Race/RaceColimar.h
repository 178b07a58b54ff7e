// RaceColimar: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Race/RaceSpectator.h"

HANDLE_CLASS_Z(RaceColimar)

class RaceColimar : public RaceSpectator {
    AGENT_CLASS_Z(RaceColimar, RaceSpectator)
public:
    static void     InitClass()                     { RaceSpectator::InitClass(); DeclareClass<RaceColimar>({}); }
};
