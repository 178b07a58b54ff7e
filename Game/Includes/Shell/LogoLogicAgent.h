// LogoLogicAgent: a logic agent of the game shell.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Shell/BaseLogicAgent_Z.h"

HANDLE_CLASS_Z(LogoLogicAgent)

class LogoLogicAgent : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(LogoLogicAgent, BaseLogicAgent_Z)
public:
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<LogoLogicAgent>({}); }
    // Queues a logo big file for the logo screen, shown for duration seconds.
    // Least form: nothing yet.
    virtual void    AddLogoToDisplay(const char*, f32) {}
};
