// LipSyncManager_Z: lip-sync of speaking characters (gData.m_pLipSyncManager). Lip track i
// follows sound track i: while the sound's position lies in one of its lip-sync intervals the
// agent plays its mouth-open animation (6), else its mouth-closed one (7), on a free animation
// channel 1..3. Fixed arrays, counted handles; no allocation but the per-update interval copy.
// Main thread only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Services/LipSync_Z.h"
#include "Agents/Agent_Z.h"

struct LipTrack_Z {
    s8              m_bActive = 0;
    LipSync_ZHdl    m_LipSync;
    Agent_ZHdl      m_Agent;
    s32             m_nChannel = -1;                // animation channel 1..3, -1: none
    u8              m_bMouthOpen = 0;
};

class LipSyncManager_Z : public HeapObject_Z {
public:
    static constexpr s32 NB_TRACKS = 32;
    static constexpr long ANIM_OPEN = 6;
    static constexpr long ANIM_CLOSED = 7;
    static constexpr u32 AGENT_FLAG_SPEAKS = 0x100;

                    LipSyncManager_Z();
    virtual         ~LipSyncManager_Z();
    void            Update(f32 dt);
    void            PlayLipSync(long track, LipSync_ZHdl lipSync, Agent_ZHdl agent);
    void            StopLipSync(long track);
    void            DoLipSync(long track, f32 position);
    char            CheckLipSync(LipSync_ZHdl lipSync, Agent_ZHdl agent);
    // Whether a mouth open (or closed) at position t switches: it is open inside an interval
    // (both ends included) and closed between and after them.
    static bool     MustSwitch(const SpeechArray_Z& speechs, f32 t, bool open);

    void            SetEnabled(char on)             { m_bEnabled = on; }
    char            IsEnabled() const               { return m_bEnabled; }
    const LipTrack_Z& GetLipTrack(long track) const { return m_Tracks[track]; }

private:
    LipTrack_Z      m_Tracks[NB_TRACKS];
    s8              m_bEnabled = 1;
};
