// CakeIngredient_Z: an agent of the walk-and-pick games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/LodAgent_Z.h"

HANDLE_CLASS_Z(CakeIngredient_Z)

class CakeIngredient_Z : public LodAgent_Z {
    AGENT_CLASS_Z(CakeIngredient_Z, LodAgent_Z)
public:
    static void     InitClass()                     { LodAgent_Z::InitClass(); DeclareClass<CakeIngredient_Z>({}); }
};
