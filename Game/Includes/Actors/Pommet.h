// Pommet: the dog as a character the player does not steer (cut-scenes and story scenes).
// Besides its class name it only marks itself as the dog, so that its mover, when it gets
// its node, sets up the dog's own data (the head bone "POM_Head", the cap). Everything else
// is Other_Z's. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Actors/Other_Z.h"

HANDLE_CLASS_Z(Pommet)

class Pommet : public Other_Z {
    AGENT_CLASS_Z(Pommet, Other_Z)
public:
    static void     InitClass()                     { Other_Z::InitClass(); DeclareClass<Pommet>({}); }
    void            Init() override;               // Other_Z's, then the dog flag
};
