// RtcAgent_Z: the agent that owns one cut-scene of a game: the resource and a player
// ("RtcPlayer"). Message 35 (parameter: the viewport) starts the cut-scene (RtcStart, category
// 0 "cat_default"): the game is suspended (flag 0x100000, set here) and the player bound the
// first time (flag 0x80000) and started. While it runs, category 4 "cat_running_rtc" is on:
// message 36 from the player ends it (RtcEnd: game restored, 36 broadcast to the game's
// players, cameras and others) and message 37 resumes a player that waits for a sound and
// jumps to the global-track mark (id 41) named by the parameter bits (RtcSoundToMark). The
// game layer derives its story agents from it and overrides Start, End, GlobalTrackMessage
// and NodeMessage. Created by the runtime's NewAgent (class registry, main heap); held by a
// game's cut-scene slot. Main thread only.
#pragma once
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Agents/RtcAgent_ZHdl.h"
#include "Agents/RtcPlayer_Z.h"

class RtcAgent_Z : public AnimatedMsgAgent_Z {
    AGENT_CLASS_Z(RtcAgent_Z, AnimatedMsgAgent_Z)
public:
    static constexpr int CAT_RUNNING_RTC = 4;

                    RtcAgent_Z();                   // viewport -1, flag 0x100000
                    ~RtcAgent_Z() override;         // the cut-scene shut first: no clone left behind
    static void     InitClass();                    // RtcStart, RtcEnd, RtcSoundToMark
    void            Init() override;                // category 0 (RtcStart alone), the player
    int             MarkHandles() override;
    // NOTE: a playing cut-scene is ended as End does (game restored, 36 broadcast): only
    // stopping it left the game suspended for good.
    void            Suspend() override;
    void            Restore() override              {}
    void            Reset() override;               // running: End; idle: the player's Reset
    void            RegisterWithGame(Game_ZHdl& game) override { m_Game = game; }

    int             RtcStart(behavior_state_type call, ABC_Behavior* b);         // on 35
    int             RtcEnd(behavior_state_type call, ABC_Behavior* b);           // on 36
    int             RtcSoundToMark(behavior_state_type call, ABC_Behavior* b);   // on 37

    virtual void    Start(long viewport);
    virtual void    End();
    // Track messages the player does not act on; nothing here.
    virtual void    GlobalTrackMessage(RegMessage_Z&, char)     {}
    virtual void    NodeMessage(RegMessage_Z&, char)            {}

    void            SetRtc(const Rtc_ZHdl& rtc)     { m_Rtc = rtc; }
    bool            Goto(const Message_Z& target, RegMessage_Z& found);
    Rtc_Z*          GetRtcName()                    { return m_Rtc; }
    void            ShutRtc();
    RtcPlayer_ZHdl& GetPlayer()                     { return m_Player; }
    Game_ZHdl&      GetGame()                       { return m_Game; }
    s32             GetViewport() const             { return m_Viewport; }
    bool            IsPlaying() const;              // the player is active

protected:
    void            OnStart();
    // What message 36 from the player does: End here; a game agent may hold at the end instead.
    virtual void    OnEnd();
    void            OnSoundToMark();

    Game_ZHdl       m_Game;
    s32             m_Viewport = -1;
    Rtc_ZHdl        m_Rtc;
    RtcPlayer_ZHdl  m_Player;
};
