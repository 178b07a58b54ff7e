// LodDynAgent_Z: the animated agent of a dynamic level-of-detail object: flag 0x20 set and
// 0x200 cleared (a player, no sequence manager). Created by the runtime's NewAgent (class
// registry, main heap).
#pragma once
#include "Agents/AnimatedAgent_Z.h"

HANDLE_CLASS_Z(LodDynAgent_Z)

class LodDynAgent_Z : public AnimatedAgent_Z {
    AGENT_CLASS_Z(LodDynAgent_Z, AnimatedAgent_Z)
public:
                    LodDynAgent_Z();
    static void     InitClass();                   // the base's, then no behaviour of its own
};
