// DiscoveryLogicAgent_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Missions/MissionLogicAgent_Z.h"

HANDLE_CLASS_Z(DiscoveryLogicAgent_Z)

class DiscoveryLogicAgent_Z : public MissionLogicAgent_Z {
    AGENT_CLASS_Z(DiscoveryLogicAgent_Z, MissionLogicAgent_Z)
public:
    static void     InitClass()                     { MissionLogicAgent_Z::InitClass(); DeclareClass<DiscoveryLogicAgent_Z>({}); }

    // Least form: the other characters of the current story are left as they are.
    virtual void    HideCurrentStoryOthers(char)    {}
};
