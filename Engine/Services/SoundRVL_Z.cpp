/*
 * Keeps a sound's samples in auxiliary memory from AramManager_Z, mapped for the mixer with
 * AXHostMapSampleMemory, and keeps a voice block of mixer parameters in m_pData. Load reads a
 * voice block and the sample data from a resource record, and InitSound builds a block for ADPCM
 * data of a given size and rate. AllocAux and ReleaseAux pair the aux allocation with its mapping,
 * and SetAddresses then points the voice block at the mapped data.
 */
#include "Services/SoundRVL_Z.h"
#include "Core/AramManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cstring>

SoundRVL_Z::SoundRVL_Z() = default;

SoundRVL_Z::~SoundRVL_Z()
{
    // The base destructor gives the aux block to the sound manager; the mixer lets it go first,
    // unless another sound of the same name still plays from it.
    if (m_nPhysical && !BlockShared()) AXHostUnmapSampleMemory(m_nPhysical);
    // Zeroed so that no later call sees the old mapping.
    m_nPhysical = 0;
}

bool SoundRVL_Z::BlockShared() const
{
    // Shared only when the aux manager counts more than one user of this address; false without a
    // block or without a manager.
    return m_nAuxAddress != NO_AUX && gData.m_pAramManager && gData.m_pAramManager->GetNbUsers(m_nAuxAddress) > 1;
}

bool SoundRVL_Z::AllocAux(unsigned long size)
{
    // Any block held before is released first, so a sound holds at most one. Returns false on a
    // failed allocation (reported on the console) or a failed mapping; after a failed mapping the
    // aux address stays set.
    ReleaseAux();
    AramManager_Z* aram = gData.m_pAramManager;
    const unsigned long address = aram ? aram->Alloc(GetName(), size) : 0;
    if (!address) {
        ConsoleReport("SoundRVL_Z : no auxiliary memory for %lu bytes of sound", size);
        return false;
    }
    m_nAuxAddress = address;
    m_nPhysical = AXHostMapSampleMemory((const void*)address, u32(size));
    return m_nPhysical != 0;
}

void SoundRVL_Z::ReleaseAux()
{
    if (m_nPhysical && !BlockShared()) AXHostUnmapSampleMemory(m_nPhysical);
    m_nPhysical = 0;
    if (m_nAuxAddress != NO_AUX && gData.m_pAramManager) gData.m_pAramManager->Free(m_nAuxAddress);
    m_nAuxAddress = NO_AUX;
}

void SoundRVL_Z::SetAddresses()
{
    SoundVoiceBlock_Z* b = GetVoiceBlock();
    if (!b) return;
    // Addresses count 4-bit nibbles, twice the byte address: p = 0x1000 with 0x100 bytes of data
    // gives start 0x2002 and end 0x21FF.
    const u32 p = m_nPhysical;
    const u32 start = 2 * p + 2;                  // the first sample nibble after the frame header
    const u32 end = 2 * (p + m_nDataSize) - 1;
    b->addr.loopAddressHi = u16(start >> 16);
    b->addr.loopAddressLo = u16(start);
    b->addr.currentAddressHi = u16(start >> 16);
    b->addr.currentAddressLo = u16(start);
    b->addr.endAddressHi = u16(end >> 16);
    b->addr.endAddressLo = u16(end);
}

namespace {
// The 76-byte big-endian voice block of the payload.
void ReadVoiceBlock(void** ppData, SoundVoiceBlock_Z& b)
{
    // 38 words: 0-7 fill the address part, 8-14 the sample-rate part, 15-30 the eight coefficient
    // pairs, 31-34 the decoder state and 35-37 the loop state.
    u16 w[SoundVoiceBlock_Z::FILE_SIZE / 2];
    for (u16& v : w) Sys_Z::Read(ppData, v);
    b.addr = AXPBADDR{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
    b.src = AXPBSRC{w[8], w[9], w[10], {w[11], w[12], w[13], w[14]}};
    for (int i = 0; i < 8; ++i) {
        b.adpcm.a[i][0] = w[15 + 2 * i];
        b.adpcm.a[i][1] = w[16 + 2 * i];
    }
    b.adpcm.gain = w[31];
    b.adpcm.pred_scale = w[32];
    b.adpcm.yn1 = w[33];
    b.adpcm.yn2 = w[34];
    b.loop = AXPBADPCMLOOP{w[35], w[36], w[37]};
}
}

void SoundRVL_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    if (!LoadHeader(ppData)) return;
    LoadBounds_Z* bounds = LoadBounds_Z::GetCurrent();
    // A record too short for the block plus the data is marked failed, the read moves to the
    // record's end, and the sound is left with no data.
    if (Sys_Z::Remaining(*ppData) < SoundVoiceBlock_Z::FILE_SIZE + m_nDataSize) {
        if (bounds) {
            bounds->SetFailed("sound voice block runs past its record");
            *ppData = (void*)bounds->GetEnd();
        }
        m_nDataSize = 0;
        return;
    }
    if (!m_pData) m_pData = AllocL_Z(sizeof(SoundVoiceBlock_Z), "SoundVoiceBlock");
    SoundVoiceBlock_Z scratch;
    // If the block cannot be allocated, it is read into a scratch copy anyway so the read position
    // still moves past it.
    SoundVoiceBlock_Z& block = m_pData ? *GetVoiceBlock() : scratch;
    ReadVoiceBlock(ppData, block);
    // The samples go to aux memory only when there are some and the allocation succeeded. They are
    // skipped either way, so the lip-sync link is read from the right place.
    if (m_nDataSize && AllocAux(m_nDataSize)) {
        if (gData.m_pAramManager) gData.m_pAramManager->Write((unsigned char*)*ppData, m_nAuxAddress, m_nDataSize, 0);
        SetAddresses();
    }
    Sys_Z::Skip(ppData, m_nDataSize);
    LoadLipSyncLink(ppData);
}

void* SoundRVL_Z::GetDatas() { return (void*)m_nAuxAddress; }

void SoundRVL_Z::SetDatas(void* data) { m_nAuxAddress = (unsigned long)data; }

void SoundRVL_Z::SetSound(void* data, long size)
{
    m_nAuxAddress = (unsigned long)data;
    m_nDataSize = u32(size);
}

void SoundRVL_Z::InitSound(long size, long rate, unsigned long flags, long samples, unsigned short* coefs)
{
    m_nDataSize = u32(size);
    m_nSampleRate = s32(rate);
    m_nSoundFlags = u32(flags);
    m_nSampleCount = s32(samples);
    // Length is samples divided by rate, so 48000 samples at 32000 give 1.5; a zero rate gives -1.
    m_fLength = rate ? f32(samples) / f32(rate) : -1.0f;
    if (size <= 0 || !AllocAux((unsigned long)size)) return;
    if (m_pData) Free_Z(m_pData);
    m_pData = AllocL_Z(sizeof(SoundVoiceBlock_Z), "SoundVoiceBlock");
    if (!m_pData) return;
    SoundVoiceBlock_Z* b = GetVoiceBlock();
    memset(b, 0, sizeof(*b));
    b->addr.loopFlag = 0;
    b->addr.format = AX_PB_FORMAT_ADPCM;
    SetAddresses();
    if (coefs)
        for (int i = 0; i < 8; ++i) {
            b->adpcm.a[i][0] = coefs[2 * i];
            b->adpcm.a[i][1] = coefs[2 * i + 1];
        }
    // The step against 48000 is split into an integer part and a 16-bit fraction: a rate of 32000
    // gives ratioHi 0 and ratioLo 43690.
    b->src.ratioHi = u16(rate / 48000);
    b->src.ratioLo = u16(u32(f64(rate) / 48000.0 * 65536.0));
}

void SoundRVL_Z::LoadFromPack(void** ppData)
{
    // Nothing is written without data, an aux block, a size or an aux manager.
    if (!ppData || !*ppData || m_nAuxAddress == NO_AUX || !m_nDataSize || !gData.m_pAramManager) return;
    // NOTE: the console writes the size rounded up to 32; the host block holds exactly the data.
    gData.m_pAramManager->Write((unsigned char*)*ppData, m_nAuxAddress, m_nDataSize, 0);
}
