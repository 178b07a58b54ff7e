// SplineCameraAgent_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/CameraAgent_Z.h"

HANDLE_CLASS_Z(SplineCameraAgent_Z)

class SplineCameraAgent_Z : public CameraAgent_Z {
    AGENT_CLASS_Z(SplineCameraAgent_Z, CameraAgent_Z)
public:
    static void     InitClass()                     { CameraAgent_Z::InitClass(); DeclareClass<SplineCameraAgent_Z>({}); }
};
