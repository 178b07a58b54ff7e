// BookGameAgent_Z: an agent of the missions and search games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Missions/DiscoverGameAgent_Z.h"

HANDLE_CLASS_Z(BookGameAgent_Z)

class BookGameAgent_Z : public DiscoverGameAgent_Z {
    AGENT_CLASS_Z(BookGameAgent_Z, DiscoverGameAgent_Z)
public:
    static void     InitClass()                     { DiscoverGameAgent_Z::InitClass(); DeclareClass<BookGameAgent_Z>({}); }
};
