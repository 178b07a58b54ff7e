// SmellObj: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/ParticlesAgent_Z.h"

HANDLE_CLASS_Z(SmellObj)

class SmellObj : public ParticlesAgent_Z {
    AGENT_CLASS_Z(SmellObj, ParticlesAgent_Z)
public:
    static void     InitClass()                     { ParticlesAgent_Z::InitClass(); DeclareClass<SmellObj>({}); }
};
