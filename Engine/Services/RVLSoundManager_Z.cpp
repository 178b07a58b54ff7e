/*
 * Plays sounds through the console's voice and mixer libraries. Each base SoundManager_Z track is
 * paired with an emitter record here, which holds a voice and that play's volume, pan, rate, flags
 * and fade. PlaySound lets the base class choose the track and then programs or restarts the
 * voice. Update, run each frame, recomputes positional volume and pan from the viewport cameras,
 * applies fades and mutes, starts newly programmed voices and frees tracks whose voices ended.
 * Remote-speaker plays arm a per-remote alarm guarded by the interrupt lock. Streams go through
 * m_Streaming and hold tracks that CheckTrack follows by stream status.
 */
#include "Services/RVLSoundManager_Z.h"
#include "Core/AramManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Mix.h"
#include "Os.h"
#include "Render/Node_Z.h"
#include "Render/Renderer_Z.h"
#include "Sc.h"
#include "Services/RVLInput_Z.h"
#include "Services/SoundRVL_Z.h"
#include <cmath>
#include <cstring>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <new>

namespace {

// Host voice flags beside the console's.
enum : u32 {
    VOICE_FLAT        = 0x1000,   // this play is flat (its node lies in no world)
    VOICE_REMOTE_ONLY = 0x2000,   // on a remote speaker and not on the television
};

// OS timer ticks per millisecond.
constexpr s64 TICKS_PER_MS = OS_TIMER_CLOCK / 1000;

// Null when the input service is not an RVLInput_Z; every caller checks for that.
RVLInput_Z* Input() { return dynamic_cast<RVLInput_Z*>(gData.m_pInput); }

// True during a data-build pass, which starts no stream.
bool GenerationMode() { return gData.m_pClassManager && gData.m_pClassManager->GetWriteMode(); }

Vec3f WorldPosition(Node_Z* n)
{
    const Mat4x4* m = n->GetWorldMatrix();
    // Falls back to the node's own translation when it has no world matrix.
    return m ? Vec3f{m->m[3][0], m->m[3][1], m->m[3][2]} : n->GetTranslation();
}

// Rounds up to whole milliseconds: 0.0015 s becomes 2 ms of ticks.
s64 MsTicks(f32 seconds) { return TICKS_PER_MS * s64(std::ceil(f64(1000.0f * seconds))); }

// The interrupt lock for one scope: the alarm handlers run holding it.
struct InterruptsOff {
    // Saves the previous interrupt level and restores it on scope exit, so nested locks do not
    // re-enable interrupts early.
    BOOL level = OSDisableInterrupts();
    ~InterruptsOff() { OSRestoreInterrupts(level); }
};

// Module state: the records must outlive any set alarm, so they are not the manager's.
OSAlarm sAlarmToShutSpeaker[RVLSoundManager_Z::NB_REMOTES];
// The latest planned speaker shutdown per remote, written by StartRemote and the alarm handler
// under the interrupt lock.
s64     sTimeToShutSpeaker[RVLSoundManager_Z::NB_REMOTES];

} // namespace

RVLSoundManager_Z::RVLSoundManager_Z()
{
    // Raw memory with placement new. If the allocation fails, m_pEmiters stays null, and Init and
    // most calls return early.
    m_pEmiters = (SndEmiter_Z*)AllocL_Z(sizeof(SndEmiter_Z) * NB_TRACKS, "SndEmiter");
    if (m_pEmiters)
        for (s32 i = 0; i < NB_TRACKS; ++i) new (&m_pEmiters[i]) SndEmiter_Z();
}

RVLSoundManager_Z::~RVLSoundManager_Z()
{
    if (m_pEmiters) {
        for (s32 i = 0; i < NB_TRACKS; ++i) {
            if (AXVPB* v = m_pEmiters[i].m_pVoice) {
                // Frees voices that Shut did not already release.
                MIXReleaseChannel(v);
                AXFreeVoice(v);
            }
        }
        Free_Z(m_pEmiters);
        m_pEmiters = nullptr;
    }
    // Unregisters the frame callback only if Init registered it.
    if (m_bVoices) AXRegisterCallback(nullptr);
}

// Mixer level is 150 times ln(v), truncated: 0.5 gives -103, and 1 gives 0. Values above 1 give 0,
// and values at or below 0 give SILENT.
int RVLSoundManager_Z::VolumeToMixer(f32 v)
{
    if (v > 1.0f) return 0;
    if (v <= 0.0f) return SILENT;
    return int(150.0 * std::log(f64(v)));
}

int RVLSoundManager_Z::PanToMixer(f32 pan)
{
    // NaN fails the self-compare and gets the centre value 64.
    if (!(pan == pan)) return 64;
    const f32 clamped = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    // -1 maps to 0, 0 to 64, and 1 to 128, which is clamped to 127.
    const int value = int(64.0f + 64.0f * clamped);
    return value > 127 ? 127 : value;
}

void RVLSoundManager_Z::PrintStats()
{
    Console_Z* console = gData.m_pConsole;
    if (!console) return;
    s32 inUse = 0, running = 0;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        if (!IsTrackFree(i)) ++inUse;
        // Counts voices in the run state, apart from the tracks the base class has in use.
        if (m_pEmiters && m_pEmiters[i].m_pVoice && AXGetVoiceState(m_pEmiters[i].m_pVoice) == AX_PB_STATE_RUN) ++running;
    }
    console->Message("PrintSoundStats : %d of %d tracks in use, %d voices running, effects volume %.2f, music volume %.2f",
                     inUse, NB_TRACKS - m_nFirstTrack, running, m_fSfxVol, m_fMusicVol);
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        if (IsTrackFree(i)) continue;
        const Track_Z& t = m_Tracks[i];
        const SndEmiter_Z* r = m_pEmiters ? &m_pEmiters[i] : nullptr;
        Sound_Z* sound = t.m_Sound;
        const bool voice = r && r->m_pVoice && AXGetVoiceState(r->m_pVoice) == AX_PB_STATE_RUN;
        console->Message("PrintSoundStats : track %d sound 0x%08X age %.2f volume %.2f pan %.2f flags 0x%X voice %s", i,
                         sound ? (unsigned)sound->GetName().m_ID : 0u, t.m_fAge, r ? r->m_fVolume : 0.0f,
                         r ? r->m_fPan : 0.0f, r ? r->m_nFlags : 0u, voice ? "running" : "stopped");
    }
}

// The voice, remote and fade fields are left alone. A stream slot of -1 marks no stream.
void RVLSoundManager_Z::ResetRecord(SndEmiter_Z& r)
{
    r.m_fVolume = 0.0f;
    r.m_fRate = 0.0f;
    r.m_fPan = 0.0f;
    r.m_fDepth = 1.0f;
    r.m_nFlags = 0;
    r.m_nStreamSlot = -1;
}

// Stops the voice together with its remote-speaker output.
void RVLSoundManager_Z::StopVoice(SndEmiter_Z& r)
{
    AXSetVoiceState(r.m_pVoice, AX_PB_STATE_STOP);
    AXSetVoiceRmtOn(r.m_pVoice, 0);
}

int RVLSoundManager_Z::Init()
{
    SoundManager_Z::Init();
    m_bFading = 0;
    if (!m_pEmiters) return -1;
    // End times start at now, so the first StartRemote end is always later and arms its alarm.
    const s64 now = OSGetTime();
    {
        InterruptsOff off;
        for (s32 r = 0; r < NB_REMOTES; ++r) {
            sTimeToShutSpeaker[r] = now;
            OSCreateAlarm(&sAlarmToShutSpeaker[r]);
            // The remote index becomes the alarm's user data, so one handler knows which remote it
            // serves.
            OSSetAlarmUserData(&sAlarmToShutSpeaker[r], reinterpret_cast<void*>(intptr_t(r)));
        }
    }
    AXInit();
    MIXInit();
    // The library and mixer start before the callback and the voices that depend on them.
    AXRegisterCallback(callbackForAudioFrame);
    m_bVoices = 1;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        SndEmiter_Z& r = m_pEmiters[i];
        // Voices kept from an earlier Init are reused. A failed acquire returns -1 and leaves the
        // acquired voices for Shut or the destructor.
        if (!r.m_pVoice) r.m_pVoice = AXAcquireVoice(VOICE_PRIORITY, nullptr, 0);
        if (!r.m_pVoice) return -1;
        // Each channel starts silent at centre pan 64.
        MIXInitChannel(r.m_pVoice, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127, 0);
        AXSetVoiceType(r.m_pVoice, AX_PB_TYPE_NORMAL);
        ResetRecord(r);
        r.m_nRemote = -1;
        r.m_fFadeSpeed = 0.0f;
        r.m_fFadeLevel = -1.0f;
    }
    m_Streaming.Init();
    SetSfxVol(1.0f);
    SetMusicVol(1.0f);
    // Mono still drives the voices in stereo, with the mixer set to mono; unknown modes keep the
    // library defaults.
    switch (SCGetSoundMode()) {
    case SC_SOUND_MODE_MONO:     AXSetMode(AX_MODE_STEREO); MIXSetSoundMode(MIX_SOUND_MODE_MONO); break;
    case SC_SOUND_MODE_STEREO:   AXSetMode(AX_MODE_STEREO); MIXSetSoundMode(MIX_SOUND_MODE_STEREO); break;
    case SC_SOUND_MODE_SURROUND: AXSetMode(AX_MODE_SURROUND); MIXSetSoundMode(MIX_SOUND_MODE_SURROUND); break;
    default: break;
    }
    return 1;
}

void RVLSoundManager_Z::Shut()
{
    if (m_pEmiters) {
        for (s32 i = 0; i < NB_TRACKS; ++i) {
            SndEmiter_Z& r = m_pEmiters[i];
            if (!r.m_pVoice) continue;
            StopVoice(r);
            MIXReleaseChannel(r.m_pVoice);
            AXFreeVoice(r.m_pVoice);
            r.m_pVoice = nullptr;
        }
    }
    // Cancelled so no speaker alarm fires after sound has shut down.
    for (OSAlarm& a : sAlarmToShutSpeaker) OSCancelAlarm(&a);
    // Before the voice library goes: the streams give their voices back.
    m_Streaming.Shut();
    // AXQuit runs only if Init got as far as starting the library.
    if (m_bVoices) AXQuit();
    m_bVoices = 0;
    SoundManager_Z::Shut();
}

void RVLSoundManager_Z::StartRemote(SndEmiter_Z& r, Sound_Z* sound)
{
    const u32 flags = sound->GetFlags();
    AXPBRMTMIX rmt = {};
    // A sound without SOUND_ON_TV gets a silent television mix and is marked remote-only.
    if (!(flags & SOUND_ON_TV)) {
        const AXPBMIX silent = {};
        AXSetVoiceMix(r.m_pVoice, &silent);
        r.m_nFlags |= VOICE_REMOTE_ONLY;
    }
    AXSetVoiceRmtOn(r.m_pVoice, 1);
    s32 remote = 0;
    while (!(flags & (SOUND_ON_REMOTE1 << remote))) ++remote;
    r.m_nRemote = remote;
    // Only that remote's main and aux levels are set to full; the other remotes stay at zero.
    u16* levels[NB_REMOTES][2] = {{&rmt.vMain0, &rmt.vAux0}, {&rmt.vMain1, &rmt.vAux1},
                                  {&rmt.vMain2, &rmt.vAux2}, {&rmt.vMain3, &rmt.vAux3}};
    *levels[remote][0] = AX_VOLUME_ONE;
    *levels[remote][1] = AX_VOLUME_ONE;
    AXSetVoiceRmtMix(r.m_pVoice, &rmt);
    // A sound at half of AX_SAMPLE_RATE plays at ratio 0.5.
    AXSetVoiceSrcRatio(r.m_pVoice, f32(sound->GetSampleRate()) / f32(AX_SAMPLE_RATE));
    AXSetVoiceState(r.m_pVoice, AX_PB_STATE_RUN);
    if (RVLInput_Z* input = Input()) input->PlaySound(remote);
    const s64 now = OSGetTime();
    // The end time allows the length plus one second, while the alarm itself is set for the
    // length.
    const s64 end = now + MsTicks(sound->GetLength() + 1.0f);
    InterruptsOff off;
    // Ends only move later: an earlier end keeps the alarm already set. The lock stops the handler
    // from changing the time between the compare and the re-arm.
    if (end > sTimeToShutSpeaker[remote]) {
        OSCancelAlarm(&sAlarmToShutSpeaker[remote]);
        sTimeToShutSpeaker[remote] = end;
        OSSetAlarm(&sAlarmToShutSpeaker[remote], MsTicks(sound->GetLength()), callbackAlarmToShutSpeaker);
    }
}

s32 RVLSoundManager_Z::PlaySound(Sound_ZHdl& sound, unsigned long playFlags, const Node_ZHdl& emitterHdl, Node_ZHdl reference)
{
    SoundRVL_Z* s = dynamic_cast<SoundRVL_Z*>((Sound_Z*)sound);
    // Returns -1 for a sound that is not a SoundRVL_Z, one with no aux memory or voice block, or
    // when there are no emitter records.
    if (!s || s->GetAuxAddress() == Sound_Z::NO_AUX || !s->GetVoiceBlock() || !m_pEmiters) return -1;
    Node_Z* emitter = emitterHdl;
    // NOTE: a node in no world makes this play flat, not the resource for every later play.
    const bool flat = emitter && emitter->GetWorldId() == -1;
    // For a flat play, the value 15 becomes 0, so pan, distance and flag-4 handling are all turned
    // off below.
    if (flat && playFlags == 15) playFlags = 0;
    const u32 savedFlags = s->GetFlags();
    // SOUND_NO_RANGE is set only around the base call and then restored, so the shared sound is
    // unchanged afterwards.
    if (flat) s->SetFlags(savedFlags | SOUND_NO_RANGE);
    s32 track = SoundManager_Z::PlaySound(sound, playFlags, emitterHdl, reference);
    if (flat) s->SetFlags(savedFlags);
    if (track < 0) return -1;
    // The base class adds ALREADY_PLAYING for a sound that already has a track: ALREADY_PLAYING
    // plus 5 means restart track 5.
    const bool restart = track >= ALREADY_PLAYING;
    if (restart) track -= ALREADY_PLAYING;
    SndEmiter_Z& r = m_pEmiters[track];
    const SoundVoiceBlock_Z& b = *s->GetVoiceBlock();

    u32 common = flat ? u32(VOICE_FLAT) : 0u;
    if (savedFlags & SOUND_LOOPED) common |= VOICE_LOOPED;
    // Each missing playFlags bit turns its feature off for this play.
    if (!(playFlags & 1)) common |= VOICE_NO_PAN;
    if (!(playFlags & 2)) common |= VOICE_NO_DISTANCE;
    if (!(playFlags & 4)) common |= VOICE_NO_FLAG4;

    if (!restart) {
        // NOTE: the sound that had a stolen track gets its stop before the voice is reprogrammed.
        if (track == m_nStolenTrack) {
            if (r.m_nRemote != -1)
                if (RVLInput_Z* input = Input()) input->StopSound(r.m_nRemote);
            StopVoice(r);
        }
        // A new play reprograms the whole voice. VOICE_START defers running it to Update, after
        // volume and pan are set.
        AXSetVoiceAddr(r.m_pVoice, &b.addr);
        AXSetVoiceAdpcm(r.m_pVoice, &b.adpcm);
        AXSetVoiceAdpcmLoop(r.m_pVoice, &b.loop);
        AXSetVoiceSrcType(r.m_pVoice, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrc(r.m_pVoice, &b.src);
        r.m_nFlags = VOICE_IN_USE | VOICE_START;
        const AXPBMIX unit = {AX_VOLUME_ONE, AX_VOLUME_ONE, 0, 0, 0, 0, 0, 0, 0};
        AXSetVoiceMix(r.m_pVoice, &unit);
        // The television fader is at full; a remote-only play is silenced on it just below.
        MIXSetFader(r.m_pVoice, 0);
        if (savedFlags & SOUND_ON_REMOTES) {
            StartRemote(r, s);
            if (r.m_nFlags & VOICE_REMOTE_ONLY) MIXSetFader(r.m_pVoice, MIX_LEVEL_SILENT);
        } else {
            r.m_nRemote = -1;
            AXSetVoiceRmtOn(r.m_pVoice, 0);
        }
    } else {
        // A restart keeps only the remote-only bit and does not set VOICE_START, because the voice
        // is rerun directly below.
        r.m_nFlags = VOICE_IN_USE | (r.m_nFlags & VOICE_REMOTE_ONLY);
    }
    r.m_fRate = f32(s->GetSampleRate());
    r.m_fPan = 0.0f;
    r.m_fDepth = 1.0f;
    r.m_fVolume = 1.0f;
    r.m_nFlags |= common;
    m_Tracks[track].m_fAge = 0.0f;
    if (restart) {
        // Rewinds to the sound's start address and runs at once, with the remote output back on if
        // the voice has one.
        AXSetVoiceAddr(r.m_pVoice, &b.addr);
        AXSetVoiceSrcRatio(r.m_pVoice, r.m_fRate / f32(AX_SAMPLE_RATE));
        AXSetVoiceState(r.m_pVoice, AX_PB_STATE_RUN);
        if (r.m_nRemote != -1) AXSetVoiceRmtOn(r.m_pVoice, 1);
    }
    return track;
}

s32 RVLSoundManager_Z::StopSound(Sound_ZHdl& sound, const Node_ZHdl& emitter, float fade)
{
    if (!sound.IsValid() || !m_pEmiters) return -1;
    const s32 track = SoundManager_Z::StopSound(sound, emitter, fade);
    if (track < 0) return -1;
    SndEmiter_Z& r = m_pEmiters[track];
    // A fade of zero or more leaves the stop to Update. With a fade of 2 s, the speed is 0.5 per
    // second, so the level reaches 0 after 2 s.
    if (fade >= 0.0f) {
        r.m_nFlags |= VOICE_FADING;
        // A fade of 0 ends the voice at the next update.
        r.m_fFadeSpeed = fade > 0.0f ? 1.0f / fade : 1e30f;
        r.m_fFadeLevel = 1.0f;
        return track;
    }
    if (r.m_nRemote != -1) {
        if (RVLInput_Z* input = Input()) input->StopSound(r.m_nRemote);
        AXSetVoiceRmtOn(r.m_pVoice, 0);
    }
    // A negative fade stops the voice now, and CheckTrack frees the track once the voice reads
    // stopped.
    AXSetVoiceState(r.m_pVoice, AX_PB_STATE_STOP);
    CheckTrack(track);
    return track;
}

void RVLSoundManager_Z::CalcVolAndPan(Node_Z* emitter, Node_Z* reference, SndEmiter_Z* r)
{
    f32 nearD, farD;
    GetSoundDistances(nearD, farD);
    Vec3f p;
    f32 scale;
    GetSoundPosition(emitter, reference, p, scale);
    // An emitter's own range values replace the default distances, as their square roots times
    // scale.
    if (emitter->GetSoundRangeIn() != 0.0f || emitter->GetSoundRangeOut() != 0.0f) {
        nearD = scale * Sqrt(emitter->GetSoundRangeIn());
        farD = scale * Sqrt(emitter->GetSoundRangeOut());
    }
    r->m_fVolume = 0.0f;
    r->m_fPan = 0.0f;
    r->m_fDepth = 0.0f;
    f32 best = 0.0f, panSum = 0.0f;
    Renderer_Z* renderer = gData.m_pRenderer;
    // Only viewports whose camera is in the emitter's world contribute. Volume takes the loudest
    // of them.
    const long count = renderer ? renderer->GetNbViewport() : 0;
    for (long i = 0; i < count; ++i) {
        Viewport_Z* vp = renderer->GetViewport(i);
        Node_Z* camera = vp ? (Node_Z*)vp->GetCamera() : nullptr;
        if (!camera || camera->GetWorldId() != emitter->GetWorldId()) continue;
        const Vec3f c = WorldPosition(camera);
        const Vec3f v{p.x - c.x, p.y - c.y, p.z - c.z};
        const f32 d = Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const f32 h = Sqrt(v.x * v.x + v.z * v.z);
        f32 volume = 1.0f;
        if (!(r->m_nFlags & VOICE_NO_DISTANCE)) {
            // NOTE: equal near and far distances would divide by zero: full volume up to them.
            volume = farD != nearD ? 1.0f - (d - nearD) / (farD - nearD) : (d <= farD ? 1.0f : 0.0f);
            volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
        }
        if (volume > best) best = volume;
        if (!(r->m_nFlags & VOICE_NO_PAN) && h > 0.0f) {
            // NOTE: straight above or below the camera (h = 0) the pan is centred, not a division by zero.
            const Mat3x3& rot = camera->GetRotInWorld();
            // The offset projected on the camera's first rotation row, over the horizontal
            // distance; PanToMixer later clamps the result to -1..1.
            panSum += (v.x * rot.m[0][0] + v.y * rot.m[0][1] + v.z * rot.m[0][2]) / h;
        }
    }
    r->m_fVolume = best;
    // The pan is the camera sum divided by the viewport count. Depth stays 0 here.
    r->m_fPan = count > 0 ? panSum / f32(count) : 0.0f;
}

void RVLSoundManager_Z::Update(f32 dt)
{
    if (m_bFading) FadeUpdate(dt);
    if (!m_pEmiters) return;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        SndEmiter_Z& r = m_pEmiters[i];
        // Free tracks are skipped, and so are paused ones, which keeps them from being freed while
        // stopped.
        if (!(r.m_nFlags & VOICE_IN_USE) || (r.m_nFlags & VOICE_PAUSED)) continue;
        Track_Z& t = m_Tracks[i];
        Sound_Z* s = t.m_Sound;
        // Stream tracks, whose sound handle is empty, also land here: CheckTrack frees them only
        // when the stream's status reads 0.
        if (!s) {
            StopVoice(r);
            r.m_nFlags |= VOICE_STOPPED;
            CheckTrack(i);
            continue;
        }
        // Age grows only while the base class marks the track in use.
        if (t.m_bInUse) t.m_fAge += dt;
        r.m_fVolume = s->GetVolume();
        Node_Z* emitter = t.m_Emitter;
        // Positional volume and pan apply only to a ranged, non-flat play with an emitter;
        // otherwise the volume is the sound's own.
        if (!(s->GetFlags() & SOUND_NO_RANGE) && !(r.m_nFlags & VOICE_FLAT) && emitter) {
            CalcVolAndPan(emitter, t.m_Reference, &r);
            MIXSetPan(r.m_pVoice, PanToMixer(r.m_fPan));
            // Going out of range stops the voice at once and cancels any fade.
            if (IsOutOfRange(emitter, t.m_Reference)) {
                r.m_nFlags &= ~VOICE_FADING;
                StopVoice(r);
                r.m_nFlags |= VOICE_STOPPED;
            }
        }
        int input;
        if (r.m_nFlags & VOICE_FADING) {
            r.m_fFadeLevel -= r.m_fFadeSpeed * dt;
            if (r.m_fFadeLevel < 0.0f) {
                r.m_nFlags &= ~VOICE_FADING;
                StopVoice(r);
                r.m_nFlags |= VOICE_STOPPED;
            }
            // Once the level drops below 0, the scaled volume turns negative and VolumeToMixer
            // gives SILENT.
            r.m_fVolume *= r.m_fFadeLevel;
            input = VolumeToMixer(m_fSfxVol * r.m_fVolume);
        } else if (r.m_nFlags & VOICE_MUTED) {
            // A muted voice keeps running at silent input, so it stays in place for unmuting.
            input = SILENT;
        } else {
            input = VolumeToMixer(m_fSfxVol * r.m_fVolume);
        }
        MIXSetInput(r.m_pVoice, input);
        // A newly programmed voice starts on its first Update. Tracks are checked for their end
        // only from the next update on.
        if (r.m_nFlags & VOICE_START) {
            AXSetVoiceSrcRatio(r.m_pVoice, r.m_fRate / f32(AX_SAMPLE_RATE));
            AXSetVoiceState(r.m_pVoice, AX_PB_STATE_RUN);
            r.m_nFlags &= ~VOICE_START;
        } else {
            CheckTrack(i);
        }
    }
    StreamUpdate();
}

void RVLSoundManager_Z::StreamUpdate() { m_Streaming.Update(); }

void RVLSoundManager_Z::StreamKey(const char* path, char (&key)[SoundStreaming_Z::NAME_SIZE + 1])
{
    // A null path gives an empty key, which StopStreamSound and IsStreamPlaying treat as no
    // stream.
    memset(key, 0, sizeof(key));
    if (!path) return;
    char name[File_Z::PATH_SIZE] = {}, ext[File_Z::PATH_SIZE] = {};
    char full[File_Z::PATH_SIZE];
    // Works on a copy cut to PATH_SIZE, since SplitPath takes a writable buffer.
    snprintf(full, sizeof(full), "%s", path);
    SplitPath(full, nullptr, nullptr, name, ext);
    // Cut to the 16 characters the player keeps.
    size_t n = 0;
    for (const char* part : {name, ext})
        for (const char* c = part; *c && n < SoundStreaming_Z::NAME_SIZE; ++c) key[n++] = char(toupper((unsigned char)*c));
}

s32 RVLSoundManager_Z::TakeStreamTrack(s32 slot, f32 pan, const Node_ZHdl& emitter, Node_ZHdl reference)
{
    const s32 track = GetFreeTrack();
    if (track < 0 || !m_pEmiters) return -1;
    SndEmiter_Z& r = m_pEmiters[track];
    // The sound taken off a stolen track stops before the track mirrors the stream.
    if (track == m_nStolenTrack) StopVoice(r);
    Track_Z& t = m_Tracks[track];
    t.m_bInUse = 1;
    t.m_fAge = 0.0f;
    t.m_Sound = Sound_ZHdl();
    t.m_Emitter = emitter;
    t.m_Reference = reference;
    // Rate 0 and a fixed pan: the track only mirrors the stream for bookkeeping.
    r.m_nFlags = VOICE_IN_USE | VOICE_NO_FLAG4 | VOICE_STREAM_OUT | VOICE_STREAM;
    r.m_fRate = 0.0f;
    r.m_fPan = pan;
    r.m_fDepth = 1.0f;
    r.m_fVolume = 1.0f;
    r.m_nRemote = -1;
    r.m_nStreamSlot = slot;
    return track;
}

s32 RVLSoundManager_Z::PlayStreamSound(const char* path, unsigned long flags, const Node_ZHdl& emitter, Node_ZHdl reference)
{
    // A data-build pass ("EnableBF Write") starts no stream.
    if (!path || GenerationMode()) return -1;
    const size_t n = strlen(path);
    auto endsWith = [&](const char* ext) {
        for (size_t i = 0; i < 3; ++i)
            if (toupper((unsigned char)path[n - 3 + i]) != ext[i]) return false;
        return true;
    };
    StreamDataType kind = STREAM_RESERVED;
    if (n >= 3 && endsWith("DSP")) kind = STREAM_DSP;
    else if (n >= 3 && endsWith("WAV")) kind = STREAM_WAV;
    // The disc path in the first 128 characters, the key from 128 on.
    char buffer[SoundStreaming_Z::PATH_SIZE + SoundStreaming_Z::NAME_SIZE + 1] = {};
    // The first PATH_SIZE characters hold the real disc path, and the key follows them.
    if (!File_Z::GetRealFileName(path, buffer)) return -1;
    char key[SoundStreaming_Z::NAME_SIZE + 1];
    StreamKey(path, key);
    memcpy(buffer + SoundStreaming_Z::PATH_SIZE, key, SoundStreaming_Z::NAME_SIZE);
    // Neither kind: nothing plays (the player answers 5 for the reserved kind).
    if (kind == STREAM_RESERVED) return -1;
    // Bit 1 of flags (value 2) is passed to the player as 1 or 0.
    const s32 slot = m_Streaming.Play(buffer, kind, (flags & 2) ? 1 : 0, nullptr);
    // A WAV stream plays without a track, so the caller gets -1 and controls it by path.
    if (slot < 0 || kind != STREAM_DSP) return -1;
    const s32 track = TakeStreamTrack(slot, 0.0f, emitter, reference);
    // A DSP stream that finds no track is stopped, so no stream runs without a track.
    if (track < 0) m_Streaming.Stop(key);
    return track;
}

s32 RVLSoundManager_Z::PlayStreamSoundFromPack(long pack, const char* name, unsigned long flags, const Node_ZHdl& emitter,
                                               Node_ZHdl reference)
{
    if (!name || GenerationMode()) return -1;
    char key[SoundStreaming_Z::NAME_SIZE + 1] = {};
    // Pack keys are the name upper-cased and cut to NAME_SIZE, with no path splitting.
    for (size_t i = 0; name[i] && i < SoundStreaming_Z::NAME_SIZE; ++i) key[i] = char(toupper((unsigned char)name[i]));
    long second = SoundStreaming_Z::NO_SECOND;
    const s32 slot = m_Streaming.PlayFromPack(pack, key, STREAM_DSP, (flags & 2) ? 1 : 0, nullptr, second, CARE_ANY);
    if (slot < 0) return -1;
    const bool pair = second != SoundStreaming_Z::NO_SECOND;
    // A paired second slot turns the first track's pan to 1.0 and the second's to -1.0.
    const s32 track = TakeStreamTrack(slot, pair ? 1.0f : 0.0f, emitter, reference);
    if (track < 0) {
        m_Streaming.Stop(key);
        if (pair) m_Streaming.Stop(key);
        return -1;
    }
    if (pair && TakeStreamTrack(s32(second), -1.0f, emitter, reference) < 0) {
        m_Streaming.Stop(key);
        return -1;
    }
    return track;
}

void RVLSoundManager_Z::StopStreamSound(const char* path)
{
    char key[SoundStreaming_Z::NAME_SIZE + 1];
    StreamKey(path, key);
    if (key[0]) m_Streaming.Stop(key);
}

bool RVLSoundManager_Z::IsStreamPlaying(const char* path)
{
    char key[SoundStreaming_Z::NAME_SIZE + 1];
    StreamKey(path, key);
    // An empty key reads as not playing.
    return key[0] && m_Streaming.GetStatus(key) != 0;
}

void RVLSoundManager_Z::CheckTrack(long track)
{
    if (track < 0 || track >= NB_TRACKS || !m_pEmiters) return;
    SndEmiter_Z& r = m_pEmiters[track];
    bool ended;
    // A stream ends when its slot's status is 0. A voice ends when it is stopped and not paused.
    if (r.m_nFlags & VOICE_STREAM) ended = m_Streaming.GetStatus((unsigned long)r.m_nStreamSlot) == 0;
    else ended = AXGetVoiceState(r.m_pVoice) == AX_PB_STATE_STOP && !(r.m_nFlags & VOICE_PAUSED);
    if (!ended) return;
    FreeTrack(track);
    ResetRecord(r);
}

void RVLSoundManager_Z::Clean()
{
    // Stops every speaker and frees every track. Voices are kept but stopped, and fades are
    // cleared.
    if (RVLInput_Z* input = Input()) input->StopAllSpeaker();
    if (!m_pEmiters) return;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        SndEmiter_Z& r = m_pEmiters[i];
        if (r.m_nFlags & VOICE_IN_USE) {
            if (AXGetVoiceState(r.m_pVoice) == AX_PB_STATE_RUN) AXSetVoiceState(r.m_pVoice, AX_PB_STATE_STOP);
            ResetRecord(r);
            r.m_fFadeSpeed = 0.0f;
            r.m_fFadeLevel = -1.0f;
        }
        FreeTrack(i);
    }
}

void RVLSoundManager_Z::SetMuteState(unsigned long mask)
{
    if (!m_pEmiters) return;
    RVLInput_Z* input = Input();
    bool anyStream = false;
    for (s32 i = 0; i < NB_TRACKS; ++i) {
        SndEmiter_Z& r = m_pEmiters[i];
        if (!(r.m_nFlags & VOICE_IN_USE)) continue;
        if (r.m_nFlags & VOICE_STREAM) {
            anyStream = true;
            continue;
        }
        // Mask bit 1 mutes one-shot voices and bit 2 looped ones; remote speakers follow the same
        // choice.
        const bool muted = (r.m_nFlags & VOICE_LOOPED) ? (mask & 2) != 0 : (mask & 1) != 0;
        if (muted) r.m_nFlags |= VOICE_MUTED;
        else r.m_nFlags &= ~VOICE_MUTED;
        if (r.m_nRemote == -1 || !input) continue;
        if (muted && !input->IsSpeakerMuted(r.m_nRemote)) input->MuteSpeaker(r.m_nRemote);
        else if (!muted && input->IsSpeakerMuted(r.m_nRemote)) input->UnmuteSpeaker(r.m_nRemote);
    }
    // Bit 4 pauses streams only while a stream track is in use, and bit 8 adds pause value 2. With
    // a stream track, mask 12 gives Pause(3); without one, mask 4 gives Pause(0).
    m_Streaming.Pause(((anyStream && (mask & 4)) ? 1u : 0u) | ((mask & 8) ? 2u : 0u));
}

void RVLSoundManager_Z::PauseSfx()
{
    m_bSfxPaused = 1;
    if (m_pEmiters)
        for (s32 i = 0; i < NB_TRACKS; ++i) {
            SndEmiter_Z& r = m_pEmiters[i];
            // Only running, unpaused voices are paused; the flag keeps Update and CheckTrack from
            // freeing them.
            if (!(r.m_nFlags & VOICE_IN_USE) || (r.m_nFlags & VOICE_PAUSED)) continue;
            if (AXGetVoiceState(r.m_pVoice) != AX_PB_STATE_RUN) continue;
            r.m_nFlags |= VOICE_PAUSED;
            StopVoice(r);
        }
    if (RVLInput_Z* input = Input()) input->PauseAllSpeaker(1);
}

void RVLSoundManager_Z::UnPauseSfx()
{
    m_bSfxPaused = 0;
    if (m_pEmiters)
        for (s32 i = 0; i < NB_TRACKS; ++i) {
            SndEmiter_Z& r = m_pEmiters[i];
            if (!(r.m_nFlags & VOICE_IN_USE) || !(r.m_nFlags & VOICE_PAUSED)) continue;
            if (AXGetVoiceState(r.m_pVoice) != AX_PB_STATE_STOP) continue;
            r.m_nFlags &= ~VOICE_PAUSED;
            // A voice that stopped at its end address stays stopped, so CheckTrack frees its
            // track.
            if (AXGetVoiceCurrentAddr(r.m_pVoice) != AXGetVoiceEndAddr(r.m_pVoice)) {
                AXSetVoiceState(r.m_pVoice, AX_PB_STATE_RUN);
                if (r.m_nRemote != -1) AXSetVoiceRmtOn(r.m_pVoice, 1);
            }
        }
    if (RVLInput_Z* input = Input()) input->PauseAllSpeaker(0);
}

// Clamped to 0..1; Update applies it to every voice's input.
void RVLSoundManager_Z::SetSfxVol(float v) { m_fSfxVol = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void RVLSoundManager_Z::SetMusicVol(float v)
{
    m_fMusicVol = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    // The same 150 times ln scale as VolumeToMixer, kept as a float: 0.5 gives about -104.
    m_Streaming.SetWavVol(m_fMusicVol > 0.0f ? f32(150.0 * std::log(f64(m_fMusicVol))) : f32(SILENT));
}

void RVLSoundManager_Z::PauseMusic() { m_Streaming.Pause(2); }
void RVLSoundManager_Z::UnPauseMusic() { m_Streaming.Pause(0); }

bool RVLSoundManager_Z::IsAnyStreamPlaying()
{
    for (u32 i = 0; i < SoundStreaming_Z::NB_SLOTS; ++i)
        if (m_Streaming.GetStatus((unsigned long)i)) return true;
    return false;
}

void RVLSoundManager_Z::StartFade(char out, float volumeTime, float auxTime)
{
    // A pending fade is first run for its full length, so its end levels apply before the new one
    // starts.
    if (m_bFading) FadeUpdate(m_fVolumeFadeTime > m_fAuxFadeTime ? m_fVolumeFadeTime : m_fAuxFadeTime);
    m_bFading = 1;
    m_bFadeOut = out ? 1 : 0;
    m_fFadeElapsed = 0.0f;
    m_fVolumeFadeTime = volumeTime;
    m_fAuxFadeTime = auxTime;
    // Levels are saved only when fading out, so a fade in rises toward the levels saved at the
    // last fade out.
    if (out) {
        m_SavedAux[0] = AXGetAuxAReturnVolume();
        m_SavedAux[1] = AXGetAuxBReturnVolume();
        m_SavedAux[2] = AXGetAuxCReturnVolume();
        m_fSavedSfxVol = m_fSfxVol;
        m_fSavedMusicVol = m_fMusicVol;
    }
}

void RVLSoundManager_Z::FadeUpdate(float dt)
{
    m_fFadeElapsed += dt;
    auto factor = [&](f32 time) {
        // With a time of 2 and 0.5 elapsed, f is 0.75: a fade out gives 0.75 and a fade in 0.25. A
        // zero time gives out 0 and in 1 at once.
        f32 f = time > 0.0f ? (time - m_fFadeElapsed) / time : 0.0f;
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        return m_bFadeOut ? f : 1.0f - f;
    };
    const f32 aux = factor(m_fAuxFadeTime), volume = factor(m_fVolumeFadeTime);
    AXSetAuxAReturnVolume(u16(f32(m_SavedAux[0]) * aux));
    AXSetAuxBReturnVolume(u16(f32(m_SavedAux[1]) * aux));
    AXSetAuxCReturnVolume(u16(f32(m_SavedAux[2]) * aux));
    SetSfxVol(m_fSavedSfxVol * volume);
    SetMusicVol(m_fSavedMusicVol * volume);
    // The fade ends when either time has passed.
    if (m_fAuxFadeTime - m_fFadeElapsed <= 0.0f || m_fVolumeFadeTime - m_fFadeElapsed <= 0.0f) m_bFading = 0;
}

void RVLSoundManager_Z::FreeSound(void* address)
{
    // NO_AUX marks a sound with no aux memory to free.
    if ((unsigned long)address == Sound_Z::NO_AUX || !gData.m_pAramManager) return;
    gData.m_pAramManager->Free((unsigned long)address);
}

// Returned without the interrupt lock, unlike GetSpeakerEndTime.
const OSAlarm& RVLSoundManager_Z::GetSpeakerAlarm(s32 remote) { return sAlarmToShutSpeaker[remote]; }

s64 RVLSoundManager_Z::GetSpeakerEndTime(s32 remote)
{
    InterruptsOff off;
    return sTimeToShutSpeaker[remote];
}

// On the alarm thread, holding the interrupt lock: touches only the end times and the
// remote service's speaker state, which that lock guards.
void RVLSoundManager_Z::callbackAlarmToShutSpeaker(OSAlarm* alarm)
{
    // The remote index Init stored; an out-of-range value is ignored.
    const intptr_t r = reinterpret_cast<intptr_t>(OSGetAlarmUserData(alarm));
    if (r < 0 || r >= NB_REMOTES) return;
    // Setting the end time to now lets the next StartRemote for this remote arm a new alarm.
    sTimeToShutSpeaker[r] = OSGetTime();
    if (RVLInput_Z* input = Input()) input->StopSound(long(r));
}

// NOTE: the mixer keeps its own lock around its settings: no interrupt state to change here.
void RVLSoundManager_Z::callbackForAudioFrame() { MIXUpdateSettings(); }
