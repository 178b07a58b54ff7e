// LevelAgent_Z: the one agent that launches the levels and holds the save data (created by
// the script manager's Init).
// Least form for now: it keeps the current level number (0 at start-up); the level table,
// launching and the save record come later.
#pragma once
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(LevelAgent_Z)

class LevelAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(LevelAgent_Z, Agent_Z)
public:
    static void     InitClass()                     { Agent_Z::InitClass(); DeclareClass<LevelAgent_Z>({}); }

    s32             GetCurrentLevel() const         { return m_nCurrentLevel; }
    void            SetCurrentLevel(s32 level)      { m_nCurrentLevel = level; }

private:
    s32             m_nCurrentLevel = 0;
};
