// StreamGameAgent_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/StreamAgent_Z.h"

HANDLE_CLASS_Z(StreamGameAgent_Z)

class StreamGameAgent_Z : public StreamAgent_Z {
    AGENT_CLASS_Z(StreamGameAgent_Z, StreamAgent_Z)
public:
    static void     InitClass()                     { StreamAgent_Z::InitClass(); DeclareClass<StreamGameAgent_Z>({}); }
};
