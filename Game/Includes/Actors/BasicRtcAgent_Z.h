// BasicRtcAgent_Z: an agent of the game's actors.
// Least form for now: an agent class without behaviours of its own; its fields and
// operations come later. Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/RtcAgent_Z.h"

HANDLE_CLASS_Z(BasicRtcAgent_Z)

class BasicRtcAgent_Z : public RtcAgent_Z {
    AGENT_CLASS_Z(BasicRtcAgent_Z, RtcAgent_Z)
public:
    static void     InitClass()                     { RtcAgent_Z::InitClass(); DeclareClass<BasicRtcAgent_Z>({}); }
    // Set by the console's "WaitEndRtc": the cut-scene's end lets the script go on.
    // Least form: kept only.
    void            SetConsoleWait(char on)         { m_bConsoleWait = on; }
    char            IsConsoleWait() const           { return m_bConsoleWait; }

private:
    u8              m_bConsoleWait = 0;
};
