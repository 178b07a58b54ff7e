// SoundRVL_Z: the console sound, created for the class name "Sound": its samples sit in an
// auxiliary-memory block named after it (shared by sounds of one name), its voice parameter
// block (addresses, converter, ADPCM decoder and loop context) in the main heap.
#pragma once
#include "Ax.h"
#include "Services/Sound_Z.h"

HANDLE_CLASS_Z(SoundRVL_Z)

// The voice parameter block of a sound, each part as its voice call takes it.
struct SoundVoiceBlock_Z {
    static constexpr u32 FILE_SIZE = 76;    // big-endian in the payload
    AXPBADDR        addr;
    AXPBSRC         src;
    AXPBADPCM       adpcm;
    AXPBADPCMLOOP   loop;
};

class SoundRVL_Z : public Sound_Z {
    REGISTRY_CLASS_Z(SoundRVL_Z, Sound_Z)
public:
                    SoundRVL_Z();
                    ~SoundRVL_Z() override;
    // Name, header, the 76-byte voice block, n bytes of ADPCM data into the aux block, the
    // link with SOUND_HAS_LIPSYNC. The block's three addresses are set from the aux block.
    void            Load(void** ppData) override;
    void*           GetDatas() override;            // the aux address
    void            SetDatas(void* data) override;
    void            SetSound(void* data, long size) override;
    void            InitSound(long size, long rate, unsigned long flags, long samples, unsigned short* coefs) override;
    void            LoadFromPack(void** ppData) override;

    SoundVoiceBlock_Z* GetVoiceBlock() const        { return (SoundVoiceBlock_Z*)m_pData; }
    u32             GetPhysical() const             { return m_nPhysical; }

private:
    bool            AllocAux(unsigned long size);   // named aux block, mapped for the mixer
    void            SetAddresses();
    void            ReleaseAux();
    bool            BlockShared() const;            // another sound of the name holds the aux block

    // NOTE: the host's sample memory has no physical addresses of its own; the mixer's one
    // for the aux block is kept to let it go with the block.
    u32             m_nPhysical = 0;
};
