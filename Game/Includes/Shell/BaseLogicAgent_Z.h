// BaseLogicAgent_Z: the base of every level's logic agent; the script manager holds the
// current one and hands it the main game.
// Least form for now: it keeps the game it is given and counts one player; the level flow,
// input and HUD come later.
#pragma once
#include "Agents/Agent_Z.h"
#include "Agents/Game_Z.h"

HANDLE_CLASS_Z(BaseLogicAgent_Z)

class BaseLogicAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(BaseLogicAgent_Z, Agent_Z)
public:
    static void     InitClass()                     { Agent_Z::InitClass(); DeclareClass<BaseLogicAgent_Z>({}); }

    virtual void    SetGame(const Game_ZHdl& game)  { m_Game = game; }
    virtual s32     GetNbPlayer()                   { return 1; }
    const Game_ZHdl& GetGame() const                { return m_Game; }
    int             MarkHandles() override
    {
        if (!Agent_Z::MarkHandles()) return 0;
        if (BaseObject_Z* g = m_Game) g->MarkHandles();
        return 1;
    }

protected:
    Game_ZHdl       m_Game;
};
