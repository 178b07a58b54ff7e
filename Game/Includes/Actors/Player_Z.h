// Player_Z: the agent of the character a player drives (the dog, and the base of every
// mini-game player). It makes its click-to-walk mover ("PlayerMove"), binds itself to a
// remote through the script input manager, declares its animation player and mover to the
// game it joins, and turns the action button, cut-scene, animation-end and object-check
// messages into calls on its mover. Created by the runtime's NewAgent (class registry, main
// heap). Main thread only.
#pragma once
#include "Actors/GameMember_Z.h"
#include "Actors/PlayerMove_Z.h"

HANDLE_CLASS_Z(Player_Z)

class Player_Z : public GameMember_Z {
    AGENT_CLASS_Z(Player_Z, GameMember_Z)
public:
    static constexpr int CATEGORY_RUNNING_RTC = 4;     // "cat_running_rtc"
    static constexpr u32 FLAG_PLAYER_HIGH = 0x1;       // bit 32 of the agent flag word

                    Player_Z();                     // mover bits 1, 4, 8 cleared, 0x100 set
                    ~Player_Z() override;
    static void     InitClass();                   // the base's, then the eight behaviours
    void            Init() override;               // the "PlayerMove" mover, then Start
    void            Reset() override;              // the base's, then Start
    int             MarkHandles() override;        // and the game

    void            RegisterWithGame(Game_ZHdl& game) override;    // keeps it, declares the manipulators
    void            UnRegisterFromGame(Game_ZHdl& game) override;  // particles, base, the mover's cap
    bool            GetCollisionMessageIn(int& id) override;   // 108: a volume entered
    bool            GetCollisionMessageOut(int& id) override;  // 109: a volume left

    void            SetPlayerId(long id) override   { m_PlayerId = s32(id); m_nMemberId = u8(id & 0xFF); }
    void            SetViewportId(long id) override { m_ViewportId = s32(id); }
    s32             GetViewportId() const override  { return m_ViewportId; }
    void            SetInputId(long id) override    { m_SavedInputId = m_InputId; m_InputId = s32(id); }
    s32             GetInputId() const override     { return m_InputId; }
    Vec3f           GetCurrentSpeed() override;
    void            SetCharacterDescName(const Name_Z& name) override;
    s32             GetPlayerId() const             { return m_PlayerId; }
    s32             GetSavedInputId() const         { return m_SavedInputId; }

    // Deactivates every behaviour, then activates categories 7, 11 and 0.
    void            Start();
    // Unbinds the remote and keeps its id; nothing without one or when already suspended.
    void            SuspendInput();
    // Binds the kept remote again (else the viewport's, else 0).
    void            RestoreInput();
    PlayerMove_Z*   GetPlayerMove() const;

    // Message 149: the long wait's animation ended.
    virtual int     EndLongWaitAnim(behavior_state_type call, ABC_Behavior* b);
    // Message 209: the click-on-itself animation ended.
    virtual int     EndClickAnim(behavior_state_type call, ABC_Behavior* b);
    // Messages 103 and 102: the action button, unless cursor 0 is hidden.
    virtual int     PlayerAction(behavior_state_type call, ABC_Behavior* b);
    virtual int     PlayerActionRelease(behavior_state_type call, ABC_Behavior* b);
    // Messages 35 and 36: the cut-scene pair, one listening at a time.
    virtual int     PlayerRtcStart(behavior_state_type call, ABC_Behavior* b);
    virtual int     PlayerRtcEnd(behavior_state_type call, ABC_Behavior* b);
    // Messages 352 and 353: the object check and its end.
    virtual int     PlayerCheckObject(behavior_state_type call, ABC_Behavior* b);
    virtual int     PlayerCheckObjectEnd(behavior_state_type call, ABC_Behavior* b);

protected:
    // The length of an animation of the agent's set (duration / speed); 0.0 without it.
    virtual f32     GetAnimTime(long animation);

private:
    void            OnEndLongWait();
    void            OnEndClick();
    void            OnAction();
    void            OnActionRelease();
    void            OnRtcStart();
    void            OnRtcEnd();
    void            OnCheckObject();
    void            OnCheckObjectEnd();

    s32             m_PlayerId = -1;
    s32             m_ViewportId = -1;
    s32             m_InputId = -1;
    s32             m_SavedInputId = -1;
    BaseObject_ZHdl m_Spare;
    Game_ZHdl       m_Game;
};
