// Lapinet: the rabbit, one of the four hosts. A name in the class tree only: a world node names the
// character it carries by this class, and everything else is Other_Z's (talk, facing the
// dog, snapping, idles). Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Other_Z.h"

HANDLE_CLASS_Z(Lapinet)

class Lapinet : public Other_Z {
    AGENT_CLASS_Z(Lapinet, Other_Z)
public:
    static void     InitClass()                     { Other_Z::InitClass(); DeclareClass<Lapinet>({}); }
};
