// EmptyLogicAgent: the logic agent of levels without logic of their own: it shows the HUD
// the level script loaded and starts the level with the usual fade-in (id 6). The level
// script or a console command launches the next level. Created by the runtime's NewAgent
// (class registry, main heap); main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"

HANDLE_CLASS_Z(EmptyLogicAgent)

class EmptyLogicAgent : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(EmptyLogicAgent, BaseLogicAgent_Z)
public:
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<EmptyLogicAgent>({}); }
    // Cursor "Default", HUD shown, single viewport, fade-in 6 (whose end starts the game).
    void            PrepareGame() override;
    void            SetInGameManager() override;    // the base's, then the HUD shown
};
