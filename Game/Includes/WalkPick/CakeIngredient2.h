// CakeIngredient2: an agent of the walk-and-pick games.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "WalkPick/CakeIngredient_Z.h"

HANDLE_CLASS_Z(CakeIngredient2)

class CakeIngredient2 : public CakeIngredient_Z {
    AGENT_CLASS_Z(CakeIngredient2, CakeIngredient_Z)
public:
    static void     InitClass()                     { CakeIngredient_Z::InitClass(); DeclareClass<CakeIngredient2>({}); }
};
