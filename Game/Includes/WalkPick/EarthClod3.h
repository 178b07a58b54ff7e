// EarthClod3: an agent of the walk-and-pick games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "WalkPick/EarthClod_Z.h"

HANDLE_CLASS_Z(EarthClod3)

class EarthClod3 : public EarthClod_Z {
    AGENT_CLASS_Z(EarthClod3, EarthClod_Z)
public:
    static void     InitClass()                     { EarthClod_Z::InitClass(); DeclareClass<EarthClod3>({}); }
};
