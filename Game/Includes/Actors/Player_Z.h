// Player_Z: the agent of the character a player drives (the dog). It keeps its player,
// viewport and input ids and declares its animation player and mover to the game it joins.
// Least form: derives from GameMember_Z and keeps the character mover LodAgent_Z::Init makes
// (agent flag 0x8); the click-to-walk mover and the behaviours come later.
#pragma once
#include "Actors/GameMember_Z.h"

class Player_Z : public GameMember_Z {
    AGENT_CLASS_Z(Player_Z, GameMember_Z)
public:
                    Player_Z() = default;
                    ~Player_Z() override;
    static void     InitClass();

    void            RegisterWithGame(Game_ZHdl& game) override;    // keeps it, declares the manipulators
    int             MarkHandles() override;        // and the game

    void            SetPlayerId(long id) override   { m_PlayerId = s32(id); m_nMemberId = u8(id); }
    void            SetViewportId(long id) override { m_ViewportId = s32(id); }
    s32             GetViewportId() const override  { return m_ViewportId; }
    void            SetInputId(long id) override    { m_SavedInputId = m_InputId; m_InputId = s32(id); }
    s32             GetInputId() const override     { return m_InputId; }
    s32             GetPlayerId() const             { return m_PlayerId; }

private:
    s32             m_PlayerId = -1;
    s32             m_ViewportId = -1;
    s32             m_InputId = -1;
    s32             m_SavedInputId = -1;
    Game_ZHdl       m_Game;
};

