// CommonLogicAgent: the logic agent of the common level (level 0), launched once after the
// start-up logos. Its Init loads what every later level needs (the font, the sentences of
// the current language, the mission and interaction tables) and launches the follow-up level
// the logos chose, without a fade. Created by the runtime's NewAgent (class registry, main
// heap); main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"

HANDLE_CLASS_Z(CommonLogicAgent)

class CommonLogicAgent : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(CommonLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr long TITLE_LEVEL = 1;
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<CommonLogicAgent>({}); }
    // NOTE: without a follow-up level (-1) it goes to the title: launching level -1 would be
    // refused and leave the common level black.
    void            Init() override;
};
