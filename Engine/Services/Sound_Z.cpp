/*
 * Holds one sound resource: its flags, sample rate, length, volume and a heap copy of its sample
 * bytes, with an optional lip-sync link. Load reads the base resource record, then LoadHeader
 * checks the header values and the data size against what is left of the record. The sample bytes
 * are then copied or skipped, and the lip-sync link is read only when the flag asks for it.
 * EndLoad resolves that link and MarkHandles keeps it alive. InitSound and SetSound fill a sound
 * at run time instead of from a record, and the destructor frees both the aux address and the heap
 * copy.
 */
#include "Services/Sound_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Services/SoundManager_Z.h"
#include <cmath>
#include <cstdio>
#include <cstring>

Sound_Z::Sound_Z() = default;

Sound_Z::~Sound_Z()
{
    // The aux address is handed back only when one was recorded and the sound manager still
    // exists; NO_AUX stops a second release.
    if (gData.m_pSoundManager && m_nAuxAddress != NO_AUX) gData.m_pSoundManager->FreeSound((void*)m_nAuxAddress);
    m_nAuxAddress = NO_AUX;
    if (m_pData) Free_Z(m_pData);
    m_pData = nullptr;
    m_LipSync = LipSync_ZHdl();
}

bool Sound_Z::LoadHeader(void** ppData)
{
    Sys_Z::Read(ppData, m_nSoundFlags);
    Sys_Z::Read(ppData, m_fLength);
    Sys_Z::Read(ppData, m_nSampleRate);
    Sys_Z::Read(ppData, m_fVolume);
    u32 size = 0;
    Sys_Z::Read(ppData, size);
    // The size is zeroed before any check, so a refused record leaves no size behind.
    m_nDataSize = 0;
    LoadBounds_Z* bounds = LoadBounds_Z::GetCurrent();
    // A read that has already overrun the current load bounds stops here, before any value is
    // checked.
    if (bounds && bounds->IsFailed()) return false;
    // NOTE: a rate that is not a positive number of hertz, or a length or volume that is not a
    // number, would reach the mixer as a meaningless ratio or level: the record is refused.
    char bad[64] = "";
    if (m_nSampleRate <= 0) snprintf(bad, sizeof(bad), "sound rate of %d Hz", (int)m_nSampleRate);
    else if (!std::isfinite(m_fLength)) snprintf(bad, sizeof(bad), "sound length that is not a number");
    else if (!std::isfinite(m_fVolume)) snprintf(bad, sizeof(bad), "sound volume that is not a number");
    if (bad[0]) {
        // Example: a rate of 0 Hz fills bad with "sound rate of 0 Hz". The length falls back to
        // -1, the same value InitSound uses for a zero rate, and the volume falls back to 1.
        m_fLength = -1.0f;
        m_fVolume = 1.0f;
        // With load bounds, the read pointer jumps to the record's end so the next record is read
        // from the right place; without them the refusal is only reported to the console.
        if (bounds) {
            bounds->SetFailed(bad);
            *ppData = (void*)bounds->GetEnd();
        } else {
            ConsoleReport("Sound : %s refused", bad);
        }
        return false;
    }
    // NOTE: the size comes from the data: one that runs past the record is refused.
    if (size > Sys_Z::Remaining(*ppData)) {
        if (bounds) {
            bounds->SetFailed("sound data runs past its record");
            *ppData = (void*)bounds->GetEnd();
        }
        return false;
    }
    // The size is stored only once it fits in the bytes left in the record.
    m_nDataSize = size;
    return true;
}

void Sound_Z::LoadLipSyncLink(void** ppData)
{
    if (m_nSoundFlags & SOUND_HAS_LIPSYNC) ClassManager_Z::LoadLink(m_LipSync, ppData);
}

void Sound_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    if (!LoadHeader(ppData)) return;
    if (m_pData) Free_Z(m_pData);
    // A zero size allocates nothing, and Skip then advances past zero bytes.
    m_pData = m_nDataSize ? AllocL_Z(m_nDataSize, "Sound") : nullptr;
    if (m_pData) Sys_Z::ReadBytes(ppData, m_pData, m_nDataSize);
    else Sys_Z::Skip(ppData, m_nDataSize);
    // The link is read from the bytes after the samples, so it must come after they are consumed.
    LoadLipSyncLink(ppData);
}

void Sound_Z::EndLoad()
{
    ResourceObject_Z::EndLoad();
    if ((m_nSoundFlags & SOUND_HAS_LIPSYNC) && gData.m_pClassManager) gData.m_pClassManager->UpdateLink(m_LipSync);
}

int Sound_Z::MarkHandles()
{
    if (!ResourceObject_Z::MarkHandles()) return 0;
    if (m_nSoundFlags & SOUND_HAS_LIPSYNC)
        if (BaseObject_Z* l = m_LipSync) l->MarkHandles();
    return 1;
}

void* Sound_Z::GetDatas() { return m_pData; }
void Sound_Z::SetDatas(void* data) { m_pData = data; }

void Sound_Z::SetSound(void* data, long size)
{
    m_pData = data;
    m_nDataSize = u32(size);
}

void Sound_Z::InitSound(long size, long rate, unsigned long flags, long samples, unsigned short*)
{
    m_nDataSize = u32(size);
    m_nSampleRate = s32(rate);
    m_nSoundFlags = u32(flags);
    m_nSampleCount = s32(samples);
    // Example: 44100 samples at 22050 Hz give a length of 2.0; a rate of 0 gives -1.
    m_fLength = rate ? f32(samples) / f32(rate) : -1.0f;
    if (m_pData) Free_Z(m_pData);
    m_pData = size > 0 ? AllocL_Z(size, "Sound") : nullptr;
}

void Sound_Z::LoadFromPack(void** ppData)
{
    // Copies exactly m_nDataSize bytes into the buffer InitSound allocated, and does nothing while
    // there is no buffer or no size.
    if (ppData && *ppData && m_pData && m_nDataSize) memcpy(m_pData, *ppData, m_nDataSize);
}
