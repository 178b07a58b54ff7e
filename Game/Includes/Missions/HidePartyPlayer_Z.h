// HidePartyPlayer_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Player_Z.h"

HANDLE_CLASS_Z(HidePartyPlayer_Z)

class HidePartyPlayer_Z : public Player_Z {
    AGENT_CLASS_Z(HidePartyPlayer_Z, Player_Z)
public:
    static void     InitClass()                     { Player_Z::InitClass(); DeclareClass<HidePartyPlayer_Z>({}); }
};
