// RVLSoundManager_Z: the console sound service (gData.m_pSoundManager). One mixer voice per
// track, acquired at Init and reprogrammed for each sound; each frame turns the tracks into
// voice commands: distance volume and pan, fades, mute groups, pause, and the routing of
// sounds to the remotes' speakers with a stop alarm per remote. The 32 voice records come
// from the main heap at construction; nothing is allocated afterwards. Main thread only; the
// audio-frame callback runs on the mixer's thread and only applies the mixer settings.
#pragma once
#include "Types.h"
#include "Ax.h"
#include "Os.h"
#include "Services/SoundManager_Z.h"
#include "Services/SoundStreaming_Z.h"

class Node_Z;

// The voice record of one track.
struct SndEmiter_Z {
    f32             m_fVolume = 0.0f;               // distance factor of this frame (before the effects volume)
    f32             m_fRate = 0.0f;                 // Hz; the voice's ratio is rate / 32000
    f32             m_fPan = 0.0f;                  // -1 left .. +1 right
    f32             m_fDepth = 1.0f;
    u32             m_nFlags = 0;
    s32             m_nRemote = -1;                 // remote speaker 0..3, -1: none
    f32             m_fFadeSpeed = 0.0f;
    f32             m_fFadeLevel = -1.0f;
    s32             m_nStreamSlot = -1;
    AXVPB*          m_pVoice = nullptr;
};

class RVLSoundManager_Z : public SoundManager_Z {
public:
    // Voice flags.
    enum : u32 {
        VOICE_IN_USE     = 0x1,
        VOICE_MUTED      = 0x2,
        VOICE_START      = 0x4,     // the next Update sets the ratio and starts the voice
        VOICE_STOPPED    = 0x8,
        VOICE_LOOPED     = 0x10,    // looped-sound mute group
        VOICE_NO_PAN     = 0x20,
        VOICE_NO_DISTANCE = 0x40,
        VOICE_NO_FLAG4   = 0x80,
        VOICE_STREAM_OUT = 0x100,
        VOICE_STREAM     = 0x200,
        VOICE_FADING     = 0x400,
        VOICE_PAUSED     = 0x800,
    };
    static constexpr s32 NB_REMOTES = 4;
    static constexpr int SILENT = -900;
    static constexpr u32 VOICE_PRIORITY = 30;

                    RVLSoundManager_Z();
                    ~RVLSoundManager_Z() override;
    void            Shut() override;
    int             Init() override;                // 1, or -1 when a voice cannot be had
    void            Update(f32 dt) override;
    void            StreamUpdate() override;        // wakes the streaming thread
    void            CheckTrack(long track) override;
    void            Reset() override                {}
    void            Clean() override;
    void            SetMuteState(unsigned long mask) override;
    void            PauseSfx() override;
    void            UnPauseSfx() override;
    void            SetSfxVol(float volume) override;
    float           GetSfxVol() override            { return m_fSfxVol; }
    void            PauseMusic() override;
    void            UnPauseMusic() override;
    void            SetMusicVol(float volume) override;
    float           GetMusicVol() override          { return m_fMusicVol; }
    void            StartFade(char out, float volumeTime, float auxTime) override;
    void            FadeUpdate(float dt) override;
    s32             PlayStreamSoundFromPack(long pack, const char* name, unsigned long flags, const Node_ZHdl& emitter,
                                            Node_ZHdl reference) override;
    // A path ending in "DSP" (case ignored) plays on a track (the track), one ending in "WAV" is
    // the music (-1 even when it plays); the key is the upper-cased file name and extension.
    s32             PlayStreamSound(const char* path, unsigned long flags, const Node_ZHdl& emitter,
                                    Node_ZHdl reference) override;
    void            StopStreamSound(const char* path) override;
    bool            IsStreamPlaying(const char* path) override;
    bool            IsAnyStreamPlaying() override;
    s32             PlaySound(Sound_ZHdl& sound, unsigned long playFlags, const Node_ZHdl& emitter, Node_ZHdl reference) override;
    s32             StopSound(Sound_ZHdl& sound, const Node_ZHdl& emitter, float fade) override;
    void            FreeSound(void* address) override;

    void            CalcVolAndPan(Node_Z* emitter, Node_Z* reference, SndEmiter_Z* record);
    const SndEmiter_Z& GetEmiter(long track) const  { return m_pEmiters[track]; }
    SoundStreaming_Z& GetStreaming()                { return m_Streaming; }
    // The key of a stream path: its file name and extension, upper-cased, at most 16 characters.
    static void     StreamKey(const char* path, char (&key)[SoundStreaming_Z::NAME_SIZE + 1]);
    // Volume 0..1 in the mixer's tenths of a decibel: 150 ln(v) truncated, -900 at 0 or
    // below, 0 above 1.
    static int      VolumeToMixer(f32 volume);
    // Pan -1..1 as the mixer's 0..127 (64 centre): 64 + 64 pan truncated. NOTE: a pan outside
    // -1..1 (a camera rolled so that its X axis leans out of the horizontal) is held at the
    // nearer side, and one that is no number is centred, instead of converting out of range.
    static int      PanToMixer(f32 pan);
    // "PrintSoundStats": the tracks in use and the running voices, then one line per track in use.
    void            PrintStats();

    // Remote stop alarms: one one-shot OS alarm per remote (user data: the remote index) and
    // the time its latest sound ends + 1 s. Both are shared with the alarm thread and guarded
    // by the interrupt lock, which the alarm handlers hold.
    static const OSAlarm& GetSpeakerAlarm(s32 remote);
    static s64      GetSpeakerEndTime(s32 remote);
    static void     callbackAlarmToShutSpeaker(OSAlarm* alarm);
    static void     callbackForAudioFrame();

private:
    void            StopVoice(SndEmiter_Z& r);      // stopped, remote output off
    void            ResetRecord(SndEmiter_Z& r);
    void            StartRemote(SndEmiter_Z& r, Sound_Z* sound);
    s32             TakeStreamTrack(s32 slot, f32 pan, const Node_ZHdl& emitter, Node_ZHdl reference);

    SndEmiter_Z*    m_pEmiters = nullptr;
    f32             m_fMusicVol = 1.0f;
    f32             m_fSfxVol = 1.0f;
    u16             m_SavedAux[3] = {0, 0, 0};
    f32             m_fSavedSfxVol = 1.0f;
    f32             m_fSavedMusicVol = 1.0f;
    s8              m_bFading = 0;
    s8              m_bFadeOut = 0;
    f32             m_fFadeElapsed = 0.0f;
    f32             m_fVolumeFadeTime = 0.0f;
    f32             m_fAuxFadeTime = 0.0f;
    u8              m_bVoices = 0;                  // Init took the voices
    SoundStreaming_Z m_Streaming;
};
