// EarthClod1: an agent of the walk-and-pick games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "WalkPick/EarthClod_Z.h"

HANDLE_CLASS_Z(EarthClod1)

class EarthClod1 : public EarthClod_Z {
    AGENT_CLASS_Z(EarthClod1, EarthClod_Z)
public:
    static void     InitClass()                     { EarthClod_Z::InitClass(); DeclareClass<EarthClod1>({}); }
};
