// VolumeAgent_Z: the agent of a trigger volume.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(VolumeAgent_Z)

class VolumeAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(VolumeAgent_Z, Agent_Z)
public:
                    VolumeAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
