// LodAgent_Z: a level-of-detail agent with a character mover; the class of the players.
// So far: the player, team, viewport and input ids a game gives its players, and the
// player's mover (null until the movers arrive); its animation player is AnimatedAgent_Z's.
// Created by the runtime's NewAgent (class registry, main heap).
#pragma once
#include "Agents/Throwable_Z.h"
#include "Move/LodMove_ZHdl.h"

HANDLE_CLASS_Z(LodAgent_Z)

class LodAgent_Z : public Throwable_Z {
    AGENT_CLASS_Z(LodAgent_Z, Throwable_Z)
public:
                    LodAgent_Z();
                    ~LodAgent_Z() override;
    static void     InitClass();                   // the base's, then no behaviour of its own
    int             MarkHandles() override;

    virtual void    SetPlayerId(long id)            { m_nPlayerId = s32(id); }
    virtual void    SetTeamId(long id)              { m_nTeamId = s32(id); }
    virtual void    SetViewportId(long id)          { m_nViewportId = s32(id); }
    virtual void    SetInputId(long id)             { m_nInputId = s32(id); }
    s32             GetPlayerId() const             { return m_nPlayerId; }
    s32             GetTeamId() const               { return m_nTeamId; }
    virtual s32     GetViewportId() const           { return m_nViewportId; }
    s32             GetInputId() const              { return m_nInputId; }
    LodMove_ZHdl&   GetLodMove()                    { return m_LodMove; }

protected:
    s32             m_nPlayerId = -1;
    s32             m_nTeamId = -1;
    s32             m_nViewportId = -1;
    s32             m_nInputId = -1;
    LodMove_ZHdl    m_LodMove;
};
