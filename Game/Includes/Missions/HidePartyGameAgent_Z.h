// HidePartyGameAgent_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Missions/DiscoveryLogicAgent_Z.h"

HANDLE_CLASS_Z(HidePartyGameAgent_Z)

class HidePartyGameAgent_Z : public DiscoveryLogicAgent_Z {
    AGENT_CLASS_Z(HidePartyGameAgent_Z, DiscoveryLogicAgent_Z)
public:
    static void     InitClass()                     { DiscoveryLogicAgent_Z::InitClass(); DeclareClass<HidePartyGameAgent_Z>({}); }
    // Keeps the party's remaining time in the current profile slot (a level is launched
    // during the party). Least form: nothing yet.
    virtual void    Game_SaveTimer()                {}
};
