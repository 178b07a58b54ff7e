// TeleportVolume_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/VolumeAgent_Z.h"

HANDLE_CLASS_Z(TeleportVolume_Z)

class TeleportVolume_Z : public VolumeAgent_Z {
    AGENT_CLASS_Z(TeleportVolume_Z, VolumeAgent_Z)
public:
    static void     InitClass()                     { VolumeAgent_Z::InitClass(); DeclareClass<TeleportVolume_Z>({}); }
};
