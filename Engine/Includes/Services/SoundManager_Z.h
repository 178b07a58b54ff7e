// SoundManager_Z: the platform-neutral sound service: 32 tracks (track 0 never handed out),
// the choice of a track for a new sound (stealing the oldest), the hearing-range test of a
// positioned sound, and lip-sync start and stop for the sounds that speak. Its base keeps
// the per-class sound tables. gData.m_pSoundManager holds its console class
// RVLSoundManager_Z, which does the audio work. Tracks hold counted handles; no allocation
// after construction. Main thread only.
#pragma once
#include "Types.h"
#include "Core/ClassNameResManager_Z.h"
#include "Core/Math_Z.h"
#include "Render/Node_ZHdl.h"
#include "Services/Sound_Z.h"

class Node_Z;

struct Track_Z {
    Sound_ZHdl      m_Sound;                        // null for a stream track
    Node_ZHdl       m_Emitter;                      // null: a flat sound
    Node_ZHdl       m_Reference;
    u32             m_nPlayFlags = 0;
    f32             m_fAge = 0.0f;                  // seconds since the sound (re)started
    s8              m_bInUse = 0;
};

class SoundManager_Z : public ClassNameResManager_Z {
public:
    static constexpr s32 NB_TRACKS = 32;
    static constexpr s32 ALREADY_PLAYING = 32;      // PlaySound's track + 32: already there
    static constexpr f32 DEFAULT_NEAR = 1.0f;
    static constexpr f32 DEFAULT_FAR = 24.0f;
    static constexpr int NEAR_PARAM = 5;            // engine parameter positions
    static constexpr int FAR_PARAM = 6;

                    SoundManager_Z();               // 32 free tracks, "PlayMUsic" and "StopMUsic"
    virtual         ~SoundManager_Z();
    void            Shut() override;                // before a reboot or power-off, and at shutdown
    virtual int     Init();                         // 1
    virtual void    Update(f32 dt);
    // The big-file reader's hook for the sound-streaming thread.
    virtual void    StreamUpdate();
    virtual void    CheckTrack(long track);
    virtual void    Reset();
    virtual void    Clean();                        // stops and drops the sounds
    virtual void    SetMuteState(unsigned long mask);
    virtual void    PauseSfx();                     // every playing effect and the remote speakers
    virtual void    UnPauseSfx();
    virtual void    SetSfxVol(float volume);
    virtual float   GetSfxVol();
    virtual void    PauseMusic();
    virtual void    UnPauseMusic();
    virtual void    SetMusicVol(float volume);
    virtual float   GetMusicVol();
    virtual void    StartFade(char out, float volumeTime, float auxTime);
    virtual void    FadeUpdate(float dt);
    virtual s32     PlayStreamSoundFromPack(long pack, const char* name, unsigned long flags, const Node_ZHdl& emitter,
                                            Node_ZHdl reference);
    virtual s32     PlayStreamSound(const char* path, unsigned long flags, const Node_ZHdl& emitter, Node_ZHdl reference);
    virtual void    StopStreamSound(const char* path);
    virtual bool    IsStreamPlaying(const char* path);
    virtual bool    IsAnyStreamPlaying();
    // The track (0..31), the track + 32 when the sound already plays there, or -1.
    virtual s32     PlaySound(Sound_ZHdl& sound, unsigned long playFlags, const Node_ZHdl& emitter, Node_ZHdl reference);
    // fade >= 0 fades the voice out over fade seconds, < 0 stops it at once; the track or -1.
    virtual s32     StopSound(Sound_ZHdl& sound, const Node_ZHdl& emitter, float fade);
    virtual void    PauseSound(long track);
    virtual void    UnPauseSound(long track);
    virtual void    SetVolume(long track, float volume);
    virtual float   GetVolume(long track);
    virtual float   GetPos(long track);
    virtual bool    IsSoundPlaying(Sound_ZHdl& sound, const Node_ZHdl& emitter, Node_ZHdl reference);
    virtual s32     CreateSound(Sound_ZHdl& sound);
    virtual void    FreeSound(void* address);

    s32             GetFreeTrack();                 // a free or stolen track; -1 when none
    void            FreeTrack(long track);          // negative: nothing
    bool            IsTrackFree(long track) const;
    // Seconds: -1.0 without a sound or length; the age (byAge) or GetPos, capped at the length.
    f32             GetTrackPosition(long track, char byAge);
    bool            IsOutOfRange(Node_Z* emitter, Node_Z* reference);
    Track_Z&        GetTrack(long track)            { return m_Tracks[track]; }

    // Near and far hearing distances: the defaults, or the current engine parameters'.
    static void     GetSoundDistances(f32& nearDistance, f32& farDistance);
    // Position of a sound on emitter (+ reference) and its scale (first column's length).
    static void     GetSoundPosition(Node_Z* emitter, Node_Z* reference, Vec3f& position, f32& scale);

    u8              m_bSfxPaused = 0;

protected:
    Track_Z         m_Tracks[NB_TRACKS];
    s32             m_nFirstTrack = 1;              // track 0 is never handed out
    s32             m_nStolenTrack = -1;            // the track the last GetFreeTrack took from a sound
};

// Feeds the sound-streaming thread of gData's sound service when a stream plays.
void FeedSoundStreams();
