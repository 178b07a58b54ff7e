// MissionLogicAgent_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Shell/BaseLogicAgent_Z.h"

HANDLE_CLASS_Z(MissionLogicAgent_Z)

class MissionLogicAgent_Z : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(MissionLogicAgent_Z, BaseLogicAgent_Z)
public:
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<MissionLogicAgent_Z>({}); }
};
