// Colimar: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Other_Z.h"

HANDLE_CLASS_Z(Colimar)

class Colimar : public Other_Z {
    AGENT_CLASS_Z(Colimar, Other_Z)
public:
    static void     InitClass()                     { Other_Z::InitClass(); DeclareClass<Colimar>({}); }
};
