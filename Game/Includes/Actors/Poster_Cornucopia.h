// Poster_Cornucopia: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/LodAgent_Z.h"

HANDLE_CLASS_Z(Poster_Cornucopia)

class Poster_Cornucopia : public LodAgent_Z {
    AGENT_CLASS_Z(Poster_Cornucopia, LodAgent_Z)
public:
    static void     InitClass()                     { LodAgent_Z::InitClass(); DeclareClass<Poster_Cornucopia>({}); }
};
