/*
 * Plays a cut-scene through a player object that Init creates, and is driven by messages. An
 * RtcStart message starts playback on the viewport given in its parameter, turns on the running
 * category and stops listening for further starts. While that category runs, RtcEnd ends playback
 * and RtcSoundToMark resumes the player at a labelled key. End stops the player, restores the
 * game, re-arms RtcStart and tells players, cameras and others which viewport's scene ended.
 */
#include "Agents/RtcAgent_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/World_Z.h"
#include "ABC_Message_Engine.h"
#include <cstring>

RtcAgent_Z::RtcAgent_Z() { SetFlags(AGENT_FLAG_RTC_SUSPENDS); }

RtcAgent_Z::~RtcAgent_Z()
{
    ShutRtc();
    m_Player = RtcPlayer_ZHdl();
    m_Rtc = Rtc_ZHdl();
    m_Game = Game_ZHdl();
}

void RtcAgent_Z::InitClass()
{
    AnimatedMsgAgent_Z::InitClass();
    DeclareClass<RtcAgent_Z>({&RtcAgent_Z::RtcStart, &RtcAgent_Z::RtcEnd, &RtcAgent_Z::RtcSoundToMark});
}

void RtcAgent_Z::Init()
{
    AnimatedMsgAgent_Z::Init();
    // Every behaviour is also in "cat_default": only RtcStart waits while idle.
    DeactivateCategory(CAT_RUNNING_RTC);
    // The player is created once here, and every later Start reuses it.
    if (ClassManager_Z* cm = gData.m_pClassManager) m_Player = cm->NewObject(Name_Z("RtcPlayer"), Name_Z("RtcPlayer"));
}

int RtcAgent_Z::MarkHandles()
{
    if (!AnimatedMsgAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* p = m_Player) p->MarkHandles();
    if (BaseObject_Z* r = m_Rtc) r->MarkHandles();
    return 1;
}

bool RtcAgent_Z::IsPlaying() const
{
    const RtcPlayer_Z* p = m_Player;
    return p && p->IsActive();
}

void RtcAgent_Z::Suspend()
{
    // Suspending ends a scene that is playing outright rather than pausing it.
    if (IsPlaying()) End();
}

void RtcAgent_Z::Reset()
{
    AnimatedMsgAgent_Z::Reset();
    // A playing scene is ended, which also re-arms RtcStart. Otherwise the running category is
    // switched off and the player is reset.
    if (IsPlaying()) {
        End();
    } else {
        DeactivateCategory(CAT_RUNNING_RTC);
        if (RtcPlayer_Z* p = m_Player) p->Reset();
    }
}

// ---------------------------------------------------------------- behaviours

int RtcAgent_Z::RtcStart(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&RtcAgent_Z::RtcStart, call, b, {}, MSG_RTC_START, &RtcAgent_Z::OnStart);
}

int RtcAgent_Z::RtcEnd(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&RtcAgent_Z::RtcEnd, call, b, {{CAT_RUNNING_RTC, 1}}, MSG_RTC_END, &RtcAgent_Z::OnEnd);
}

int RtcAgent_Z::RtcSoundToMark(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&RtcAgent_Z::RtcSoundToMark, call, b, {{CAT_RUNNING_RTC, 1}}, MSG_RTC_SOUND_TO_MARK,
                           &RtcAgent_Z::OnSoundToMark);
}

void RtcAgent_Z::OnStart()
{
    // The float parameter is truncated to a viewport index, so a parameter of 1.0 gives viewport
    // 1.
    Start(long(GetLastMessageParam()));
    ActivateCategory(CAT_RUNNING_RTC);
    _DeactivateBehavior(Func(&RtcAgent_Z::RtcStart));
}

void RtcAgent_Z::OnEnd() { End(); }

void RtcAgent_Z::OnSoundToMark()
{
    RtcPlayer_Z* p = m_Player;
    if (!p) return;
    p->ContinueRtc();
    Message_Z target;
    target.m_Id = MSG_RTC_LABEL;
    const f32 param = GetLastMessageParam();
    // The float's bits go unchanged into the label's name id. This undoes the bit copy the player
    // made when it sent the mark, so Goto can match the key by id and name.
    memcpy(&target.m_Name.m_ID, &param, sizeof param);
    RegMessage_Z found;
    p->Goto(target, found);
}

// ---------------------------------------------------------------- operations

void RtcAgent_Z::Start(long viewport)
{
    m_Viewport = s32(viewport);
    RtcPlayer_Z* p = m_Player;
    Game_Z* game = m_Game;
    if (!p) return;
    // The player binds to the world only on the first Start. AGENT_FLAG_RTC_BOUND is never cleared
    // here, so later starts replay the same bindings.
    if (!HasFlags(AGENT_FLAG_RTC_BOUND))
        p->InitRtc(game ? game->GetWorld() : World_ZHdl(), m_Rtc, RtcAgent_ZHdl(GetHandle()), viewport);
    // The constructor sets AGENT_FLAG_RTC_SUSPENDS, so by default the game is suspended while the
    // scene plays.
    if (game && HasFlags(AGENT_FLAG_RTC_SUSPENDS)) game->Suspend();
    p->Start();
    SetFlags(AGENT_FLAG_RTC_BOUND);
}

void RtcAgent_Z::End()
{
    if (RtcPlayer_Z* p = m_Player) p->Stop();
    Game_Z* game = m_Game;
    if (game) game->Restore();
    // RtcStart is reactivated before the running category is switched off, so the agent can take a
    // new start message.
    CallBehavior(&RtcAgent_Z::RtcStart, BEHAVIOR_ACTIVATE);
    DeactivateCategory(CAT_RUNNING_RTC);
    // The viewport index goes back as a float so that receivers can tell which viewport's scene
    // ended.
    if (game) game->SendMessage(GAME_MSG_PLAYERS | GAME_MSG_CAMERAS | GAME_MSG_OTHERS, GetHandle(), MSG_RTC_END, f32(m_Viewport));
}

bool RtcAgent_Z::Goto(const Message_Z& target, RegMessage_Z& found)
{
    RtcPlayer_Z* p = m_Player;
    return p && p->Goto(target, found);
}

void RtcAgent_Z::ShutRtc()
{
    if (RtcPlayer_Z* p = m_Player) p->ShutRtc();
}
