// Sound_Z: a sound resource: its header (flags, length, rate, volume), its sample data and
// an optional lip-sync link. The class name "Sound" creates the console form SoundRVL_Z; this
// base keeps its data in main memory. Created by the class registry (main heap); the data
// block comes from the main heap too. Main thread only.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Services/LipSync_Z.h"

HANDLE_CLASS_Z(Sound_Z)

// Sound resource flags.
enum : u32 {
    SOUND_LOOPED             = 0x2,     // its voice is in the looped-sound mute group
    SOUND_NO_RANGE           = 0x4,     // flat: no hearing range, distance volume or pan
    SOUND_HAS_LIPSYNC        = 0x20,    // links a LipSync_Z (the payload ends with the link)
    SOUND_START_OUT_OF_RANGE = 0x80,    // no hearing-range test at start
    SOUND_ON_REMOTE1         = 0x100,
    SOUND_ON_REMOTE2         = 0x200,
    SOUND_ON_REMOTE3         = 0x400,
    SOUND_ON_REMOTE4         = 0x800,
    SOUND_ON_REMOTES         = 0xF00,
    SOUND_ON_TV              = 0x1000,  // with a remote bit: on the television too
};

class Sound_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Sound_Z, ResourceObject_Z)
public:
    static constexpr unsigned long NO_AUX = (unsigned long)-1;
    static constexpr u32 HEADER_SIZE = 20;   // flags, length, rate, volume, data size

    // The animation player's names of two flags: 0x2 stops with a fade-out, 0x4 plays flat.
    enum : u32 { FLAG_FADE_OUT = SOUND_LOOPED, FLAG_MODE_0 = SOUND_NO_RANGE, FLAG_LIPSYNC = SOUND_HAS_LIPSYNC };

                    Sound_Z();
                    ~Sound_Z() override;
    // Name, header, data size n, n bytes of data, and the link with SOUND_HAS_LIPSYNC. A data
    // size past the record's end is refused: the record is marked failed, nothing is kept.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // resolves the lip-sync link
    int             MarkHandles() override;         // and the lip-sync with SOUND_HAS_LIPSYNC

    virtual void*   GetDatas();
    virtual void    SetDatas(void* data);
    virtual void    SetSound(void* data, long size);
    // A sound built in code: data size in bytes, rate, flags, sample count, 16 coefficients.
    virtual void    InitSound(long size, long rate, unsigned long flags, long samples, unsigned short* coefs);
    // Copies data-size bytes at the cursor into the sound's data; the cursor does not move.
    virtual void    LoadFromPack(void** ppData);

    u32             GetFlags() const                { return m_nSoundFlags; }
    void            SetFlags(u32 flags)             { m_nSoundFlags = flags; }
    f32             GetLength() const               { return m_fLength; }
    void            SetLength(f32 length)           { m_fLength = length; }
    s32             GetSampleRate() const           { return m_nSampleRate; }
    f32             GetVolume() const               { return m_fVolume; }
    void            SetVolume(f32 volume)           { m_fVolume = volume; }
    u32             GetDataSize() const             { return m_nDataSize; }
    unsigned long   GetAuxAddress() const           { return m_nAuxAddress; }
    s32             GetSampleCount() const          { return m_nSampleCount; }
    LipSync_ZHdl&   GetLipSync()                    { return m_LipSync; }

protected:
    // The header and the data size; false (record failed) when n runs past the record.
    bool            LoadHeader(void** ppData);
    void            LoadLipSyncLink(void** ppData);

    u32             m_nSoundFlags = 0;
    f32             m_fLength = -1.0f;
    s32             m_nSampleRate = 0;
    f32             m_fVolume = 1.0f;
    u32             m_nDataSize = 0;
    unsigned long   m_nAuxAddress = NO_AUX;
    s32             m_nSampleCount = 0;
    void*           m_pData = nullptr;
    LipSync_ZHdl    m_LipSync;
};
