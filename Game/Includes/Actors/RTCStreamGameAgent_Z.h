// RTCStreamGameAgent_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/StreamGameAgent_Z.h"

HANDLE_CLASS_Z(RTCStreamGameAgent_Z)

class RTCStreamGameAgent_Z : public StreamGameAgent_Z {
    AGENT_CLASS_Z(RTCStreamGameAgent_Z, StreamGameAgent_Z)
public:
    static void     InitClass()                     { StreamGameAgent_Z::InitClass(); DeclareClass<RTCStreamGameAgent_Z>({}); }
};
