// RaceSpectator: an agent of the race game.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Other_Z.h"

HANDLE_CLASS_Z(RaceSpectator)

class RaceSpectator : public Other_Z {
    AGENT_CLASS_Z(RaceSpectator, Other_Z)
public:
    static void     InitClass()                     { Other_Z::InitClass(); DeclareClass<RaceSpectator>({}); }
};
