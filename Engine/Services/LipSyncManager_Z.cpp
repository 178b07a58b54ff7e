/*
 * Drives the mouths of speaking agents from lip-sync interval data, timed by sound-track
 * positions. PlayLipSync vets the agent through CheckLipSync, ties one of NB_TRACKS tracks to a
 * lip-sync resource and an agent, and takes the first free animation channel above 0. Each frame,
 * Update pairs track i with the sound manager's track i: a free sound track ends the lip sync,
 * otherwise the playing position goes to DoLipSync. DoLipSync asks MustSwitch whether the mouth
 * should flip between the ANIM_OPEN and ANIM_CLOSED animations. StopLipSync closes an open mouth
 * and resets the track.
 */
#include "Services/LipSyncManager_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/SoundManager_Z.h"

namespace {

// Null when the handle's agent is not an AnimatedAgent_Z.
AnimatedAgent_Z* Animated(const Agent_ZHdl& agent)
{
    return dynamic_cast<AnimatedAgent_Z*>((Agent_Z*)agent);
}

PlayAnim_Z* PlayerOf(AnimatedAgent_Z* a)
{
    return a ? (PlayAnim_Z*)a->GetPlayAnim() : nullptr;
}

} // namespace

LipSyncManager_Z::LipSyncManager_Z() {}

LipSyncManager_Z::~LipSyncManager_Z()
{
    // Resetting each track drops its lip-sync and agent handles.
    for (LipTrack_Z& t : m_Tracks) t = LipTrack_Z();
}

// Nonzero only for a lip sync with at least one interval and an animated agent that has a player
// and both mouth animations in its anim class, and whose flags include AGENT_FLAG_SPEAKS.
char LipSyncManager_Z::CheckLipSync(LipSync_ZHdl lipSync, Agent_ZHdl agent)
{
    LipSync_Z* l = lipSync;
    Agent_Z* a = agent;
    if (!l || l->GetNbSpeechs() <= 0 || !a) return 0;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return 0;
    const Name_Z animated("AnimatedAgent_Z");
    const Name_Z& cls = cm->GetClassName(agent);
    if (!(cls == animated) && !cm->IsObjectInherit(cls, animated)) return 0;
    AnimatedAgent_Z* aa = Animated(agent);
    if (!aa || !PlayerOf(aa)) return 0;
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!am) return 0;
    BaseObject_ZHdl open = am->GetObjectInClass(aa->GetAnimClassId(), ANIM_OPEN);
    BaseObject_ZHdl closed = am->GetObjectInClass(aa->GetAnimClassId(), ANIM_CLOSED);
    if (!open.IsValid() || !closed.IsValid()) return 0;
    // This runs before the speaking flag is tested, so it also happens when 0 is returned.
    if (Animation_Z* c = dynamic_cast<Animation_Z*>((BaseObject_Z*)closed))
        if (c->GetFlags() & ANIMFLAG_LOOP) c->ClearFlags(ANIMFLAG_LOOP);   // a lasting change
    return (a->GetFlags() & AGENT_FLAG_SPEAKS) ? 1 : 0;
}

void LipSyncManager_Z::PlayLipSync(long track, LipSync_ZHdl lipSync, Agent_ZHdl agent)
{
    if (!m_bEnabled || track < 0 || track >= NB_TRACKS) return;
    LipTrack_Z& t = m_Tracks[track];
    // NOTE: a line started on a track that still animates a mouth closes that mouth first.
    if (t.m_bActive) StopLipSync(track);
    // A refused agent leaves the track inactive and default.
    if (!CheckLipSync(lipSync, agent)) {
        t = LipTrack_Z();
        return;
    }
    t.m_bActive = 1;
    t.m_LipSync = lipSync;
    t.m_Agent = agent;
    t.m_bMouthOpen = 0;
    // -1 means no free channel. The track still runs, but no mouth animation is ever set on it.
    t.m_nChannel = -1;
    PlayAnim_Z* player = PlayerOf(Animated(agent));
    // Channel 0 is never taken. The first channel with no animation is claimed for the mouth.
    for (s32 c = 1; c < PlayAnim_Z::NB_CHANNELS; ++c) {
        PlayAnim_Z::MixAnim_Z& channel = player->GetChannel(c);
        if (channel.GetAnim()) continue;
        t.m_nChannel = c;
        channel.m_Flags &= u16(~PlayAnim_Z::CHANNEL_FULL_SEARCH);
        break;
    }
}

void LipSyncManager_Z::StopLipSync(long track)
{
    if (!m_bEnabled || track < 0 || track >= NB_TRACKS) return;
    LipTrack_Z& t = m_Tracks[track];
    if (t.m_bMouthOpen) {
        t.m_bMouthOpen = 0;
        AnimatedAgent_Z* a = Animated(t.m_Agent);
        if (a && PlayerOf(a) && t.m_nChannel >= 0) a->SetAnim(ANIM_CLOSED, t.m_nChannel);
    }
    t = LipTrack_Z();
}

void LipSyncManager_Z::Update(f32)
{
    if (!m_bEnabled) return;
    SoundManager_Z* sm = gData.m_pSoundManager;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        if (!m_Tracks[i].m_bActive) continue;
        if (!sm || sm->IsTrackFree(i)) StopLipSync(i);
        else DoLipSync(i, sm->GetTrackPosition(i, 1));
    }
}

// Whether the mouth state `open` must flip at time t. The intervals are read as being in time
// order. Example with intervals [1,2] and [3,4]: at t=1.5 with the mouth closed, the answer is
// true (open it). At t=2.5 with the mouth open, the gap test returns true (close it). At t=5 with
// the mouth open, (5<=4) != true gives true.
bool LipSyncManager_Z::MustSwitch(const SpeechArray_Z& s, f32 t, bool open)
{
    const s32 n = s.GetSize();
    if (n <= 0) return false;
    // From the last interval's start onward, the mouth must be open exactly while t is within that
    // interval.
    if (s[n - 1].start <= t) return (t <= s[n - 1].end) != open;
    for (s32 k = 0; k + 1 < n; ++k) {
        if (t <= s[k].end) {
            if (open) return false;
            if (s[k].start <= t) return true;
            continue;
        }
        // t lies in the gap before the next interval, so only an open mouth switches.
        if (t < s[k + 1].start) return open;
    }
    return false;
}

// A position of -1 from the sound manager ends the track, as does a lost agent, player or lip
// sync.
void LipSyncManager_Z::DoLipSync(long track, f32 t)
{
    if (track < 0 || track >= NB_TRACKS) return;
    LipTrack_Z& lt = m_Tracks[track];
    AnimatedAgent_Z* a = Animated(lt.m_Agent);
    LipSync_Z* l = lt.m_LipSync;
    if (t == -1.0f || !a || !PlayerOf(a) || !l) {
        StopLipSync(track);
        return;
    }
    // GetSpeechs returns a fresh heap copy on each call. This method owns it and deletes it below.
    SpeechArray_Z* copy = l->GetSpeechs();
    if (!copy) return;
    const bool toggle = MustSwitch(*copy, t, lt.m_bMouthOpen != 0);
    if (toggle) {
        lt.m_bMouthOpen = lt.m_bMouthOpen ? 0 : 1;
        // Smoothing is turned off before the flip, so that the next animation is set without it.
        a->DoNotSmoothNextAnim();
        if (lt.m_nChannel >= 0) a->SetAnim(lt.m_bMouthOpen ? ANIM_OPEN : ANIM_CLOSED, lt.m_nChannel);
    }
    delete copy;
}
