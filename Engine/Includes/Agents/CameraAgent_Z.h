// CameraAgent_Z: the agent of a camera and its camera engine.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(CameraAgent_Z)

class CameraAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(CameraAgent_Z, Agent_Z)
public:
                    CameraAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
