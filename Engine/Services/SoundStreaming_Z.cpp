#include "Services/SoundStreaming_Z.h"
#include "Core/AramManager_Z.h"
#include "Core/DVDHandler.h"
#include "Core/File_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"
#include "Core/RVLGlobals.h"
#include "Mix.h"
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

struct Locked {
    BOOL level = OSDisableInterrupts();
    ~Locked() { OSRestoreInterrupts(level); }
};

u32 Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
u16 Be16(const u8* p) { return u16(p[0] << 8 | p[1]); }
u32 Le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 Le16(const u8* p) { return u16(p[0] | p[1] << 8); }

void SetAddr(AXVPB* v, u16 format, u32 loop, u32 end, u32 cur)
{
    AXPBADDR a = {};
    a.loopFlag = 1;
    a.format = format;
    a.loopAddressHi = u16(loop >> 16);
    a.loopAddressLo = u16(loop);
    a.endAddressHi = u16(end >> 16);
    a.endAddressLo = u16(end);
    a.currentAddressHi = u16(cur >> 16);
    a.currentAddressLo = u16(cur);
    AXSetVoiceAddr(v, &a);
}

void SetRatio(AXVPB* v, f32 ratio)
{
    AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
    AXPBSRC src = {};
    src.ratioHi = 1;
    AXSetVoiceSrc(v, &src);
    AXSetVoiceSrcRatio(v, ratio);
}

} // namespace

SoundStreaming_Z::SoundStreaming_Z()
{
    memset(m_Names, 0, sizeof(m_Names));
}

SoundStreaming_Z::~SoundStreaming_Z()
{
    Shut();
    if (m_pStack) Free_Z(m_pStack);
    if (m_pReadBuffer) Free_Z(m_pReadBuffer);
    m_pStack = nullptr;
    m_pReadBuffer = nullptr;
}

void SoundStreaming_Z::Init()
{
    if (!m_pReadBuffer) m_pReadBuffer = (u8*)AllocAlignL_Z(READ_BUFFER_SIZE, 32, "StreamRead");
    for (u32 i = 0; i < NB_SLOTS; ++i) {
        StreamBuffer_Z& s = m_Slots[i];
        s.m_nBufferSize = s.m_nDataLength = s.m_nPackOffset = s.m_nReadPos = 0;
        s.m_nStatus = 0;
        s.m_nType = STREAM_DSP;
        s.m_File.cb.userData = this;
        m_Names[i][0] = 0;
    }
    for (DspVoice_Z& d : m_Dsp) d.m_nHalfSeen = d.m_nHalfNow = 0;
    m_Wav.m_nHalfSeen = m_Wav.m_nHalfNow = 0;
    m_fWavLevel = 0.0f;
    m_nDiscState = DISC_IDLE;
    m_pRefillHead = m_pRefillTail = m_pPreloadHead = m_pPreloadTail = nullptr;
    m_nRefillCount = m_nPreloadCount = 0;
    if (m_bThread) return;
    if (!m_pStack) m_pStack = AllocAlignL_Z(STACK_SIZE, 32, "StreamStack");
    OSInitThreadQueue(&m_Queue);
    if (OSCreateThread(&m_Thread, MainLoop, this, m_pStack ? (u8*)m_pStack + STACK_SIZE : nullptr, STACK_SIZE, 16, 1)) {
        OSResumeThread(&m_Thread);
        m_bThread = true;
    }
}

void SoundStreaming_Z::Shut()
{
    if (m_bThread) {
        OSCancelThread(&m_Thread);
        m_bThread = false;
    }
    // NOTE: the streams end with the thread, so no voice keeps playing a ring given back.
    for (u32 i = 0; i < NB_SLOTS; ++i) {
        bool taken;
        {
            Locked l;
            taken = m_Slots[i].m_nStatus != 0;
        }
        if (taken) ReleaseStreamBuffer(i);
    }
}

// ---- Main thread ------------------------------------------------------------------------

s32 SoundStreaming_Z::FindName(const char* name) const
{
    if (!name || !name[0]) return -1;
    for (u32 i = 0; i < NB_SLOTS; ++i)
        if (m_Names[i][0] && strncmp(m_Names[i], name, NAME_SIZE) == 0) return s32(i);
    return -1;
}

s32 SoundStreaming_Z::Play(const char* path, StreamDataType kind, char loop, SndEmiter_Z*)
{
    if (!path) return -1;
    if (kind == STREAM_RESERVED) return 5;
    if (kind != STREAM_DSP && kind != STREAM_WAV) return -3;
    ReleaseEnded();
    // NOTE: the path and key parts are read only up to their sizes; a path that fills its
    // 128 characters (no terminator) is refused instead of read past.
    if (memchr(path, 0, PATH_SIZE) == nullptr) {
        OSReport("SoundStreaming_Z : a disc path of 128 characters or more is refused\n");
        return -1;
    }
    char key[NAME_SIZE + 1] = {};
    strncpy(key, path + PATH_SIZE, NAME_SIZE);
    AramManager_Z* aram = gData.m_pAramManager;
    if (!aram || !m_pReadBuffer) return -1;
    {
        Locked l;
        if (FindName(key) >= 0) return -2;
    }
    s32 slot = -1;
    {
        Locked l;
        if (kind == STREAM_DSP) {
            for (u32 i = 0; i < NB_DSP_SLOTS && slot < 0; ++i)
                if (m_Slots[i].m_nStatus == 0) slot = s32(i);
        } else if (m_Slots[WAV_SLOT].m_nStatus == 0) {
            slot = WAV_SLOT;
        }
    }
    if (slot < 0) return kind == STREAM_DSP ? -3 : -1;
    StreamBuffer_Z& s = m_Slots[slot];
    // The slot is free: nothing but this thread touches it until its status is set.
    if (!DVDOpen(path, &s.m_File)) return -1;
    s.m_File.cb.userData = this;
    const u32 length = DVDGetLength(&s.m_File);
    const u32 ring = kind == STREAM_DSP ? DSP_RING : WAV_RING;
    if (kind == STREAM_DSP && length < DSP_RING) {
        DVDClose(&s.m_File);
        return -5;
    }
    char auxName[16];
    snprintf(auxName, sizeof(auxName), kind == STREAM_DSP ? "*STREAMDSP%d*" : "*STREAMWAV0*", slot);
    const unsigned long aux = aram->Alloc(Name_Z(auxName), ring);
    const u32 physical = aux ? AXHostMapSampleMemory((const void*)(uintptr_t)aux, ring) : 0;
    AXVPB* v0 = physical ? AXAcquireVoice(AX_PRIORITY_NODROP, nullptr, 0) : nullptr;
    AXVPB* v1 = (v0 && kind == STREAM_WAV) ? AXAcquireVoice(AX_PRIORITY_NODROP, nullptr, 0) : nullptr;
    u8* convert = v1 ? (u8*)AllocAlignL_Z(WAV_RING, 32, "StreamWav") : nullptr;
    if (!v0 || (kind == STREAM_WAV && (!v1 || !convert))) {
        // Nothing taken is kept: the slot stays free.
        if (v0) AXFreeVoice(v0);
        if (v1) AXFreeVoice(v1);
        if (physical) AXHostUnmapSampleMemory(physical);
        if (aux) aram->Free(aux);
        DVDClose(&s.m_File);
        OSReport("SoundStreaming_Z : no voice or memory for %s\n", path);
        return -1;
    }
    Locked l;
    s.m_nDataLength = length;
    s.m_nPackOffset = 0;
    s.m_nReadPos = 0;
    s.m_nEndOffset = 0;
    s.m_nBufferSize = ring;
    s.m_nType = u32(kind);
    memcpy(m_Names[slot], key, NAME_SIZE);
    if (kind == STREAM_DSP) {
        DspVoice_Z& d = m_Dsp[slot];
        d.m_pVoice = v0;
        d.m_nAuxAddress = aux;
        d.m_nPhysical = physical;
        d.m_nHalfSeen = d.m_nHalfNow = 0;
        MIXInitChannel(v0, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127, 0);
    } else {
        m_Wav.m_pLeft = v0;
        m_Wav.m_pRight = v1;
        m_Wav.m_nAuxAddress = aux;
        m_Wav.m_nPhysical = physical;
        m_Wav.m_pConvert = convert;
        m_Wav.m_nHalfSeen = m_Wav.m_nHalfNow = 0;
    }
    s.m_nStatus = ST_PLAYING | ST_FIRST_READ | (loop ? ST_LOOP : 0u);
    return slot;
}

s32 SoundStreaming_Z::PlayFromPack(long pack, const char* name, StreamDataType kind, char loop, SndEmiter_Z* voice,
                                   long& second, CareAboutChannel filter)
{
    second = NO_SECOND;
    if (!name) return -1;
    if (kind != STREAM_DSP) return kind == STREAM_RESERVED ? 5 : -3;
    ReleaseEnded();
    char key[NAME_SIZE + 1] = {};
    strncpy(key, name, NAME_SIZE);
    if (filter == CARE_ANY) {
        Locked l;
        if (FindName(key) >= 0) return -2;
    }
    PackManager_Z* packs = gData.m_pPackManager;
    File_Z* packFile = packs ? packs->GetPackFile(pack) : nullptr;
    AramManager_Z* aram = gData.m_pAramManager;
    if (!packFile || !aram || !m_pReadBuffer) return -1;
    s32 slot = -1;
    {
        Locked l;
        for (u32 i = 0; i < NB_DSP_SLOTS && slot < 0; ++i)
            if (m_Slots[i].m_nStatus == 0) slot = s32(i);
    }
    if (slot < 0) return -3;
    StreamBuffer_Z& s = m_Slots[slot];
    if (!DVDFastOpen(packFile->m_nEntryNum, &s.m_File)) return -1;
    s.m_File.cb.userData = this;
    const long index = packs->GetSoundTocIdFromPack(pack, Name_Z(key), filter);
    SoundTOCEntry entry;
    if (index < 0 || !packs->GetSoundTOC(pack, index, entry)) {
        DVDClose(&s.m_File);
        return -1;
    }
    if (entry.m_nSize < DSP_RING) {
        DVDClose(&s.m_File);
        return -5;
    }
    const u32 both = SoundTOCEntry::FLAG_LEFT | SoundTOCEntry::FLAG_RIGHT;
    if (filter == CARE_ANY && (entry.m_nFlags & both) == both) {
        // Checked before anything is taken: the refusal leaves the slot free with nothing held.
        DVDClose(&s.m_File);
        return -4;
    }
    char auxName[16];
    snprintf(auxName, sizeof(auxName), "*STREAMDSP%d*", slot);
    const unsigned long aux = aram->Alloc(Name_Z(auxName), DSP_RING);
    const u32 physical = aux ? AXHostMapSampleMemory((const void*)(uintptr_t)aux, DSP_RING) : 0;
    AXVPB* v = physical ? AXAcquireVoice(AX_PRIORITY_NODROP, nullptr, 0) : nullptr;
    if (!v) {
        if (physical) AXHostUnmapSampleMemory(physical);
        if (aux) aram->Free(aux);
        DVDClose(&s.m_File);
        return -1;
    }
    int pan = filter == CARE_LEFT ? 0 : filter == CARE_RIGHT ? 127 : 64;
    bool pairLeft = false, pairRight = false;
    if (filter == CARE_ANY) {
        pairLeft = (entry.m_nFlags & SoundTOCEntry::FLAG_LEFT) != 0;
        pairRight = (entry.m_nFlags & SoundTOCEntry::FLAG_RIGHT) != 0;
        if (pairLeft) pan = 0;
        if (pairRight) pan = 127;
    }
    {
        Locked l;
        s.m_nDataLength = entry.m_nSize;
        s.m_nPackOffset = entry.m_nOffset;
        s.m_nReadPos = 0;
        s.m_nEndOffset = 0;
        s.m_nBufferSize = DSP_RING;
        s.m_nType = STREAM_DSP;
        memcpy(m_Names[slot], key, NAME_SIZE);
        m_PackEntries[slot] = entry;
        DspVoice_Z& d = m_Dsp[slot];
        d.m_pVoice = v;
        d.m_nAuxAddress = aux;
        d.m_nPhysical = physical;
        d.m_nHalfSeen = d.m_nHalfNow = 0;
        MIXInitChannel(v, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, pan, 127, 0);
        s.m_nStatus = ST_PLAYING | ST_FIRST_READ | (loop ? ST_LOOP : 0u) | ST_PACK;
    }
    if (pairLeft || pairRight) {
        long unused;
        const s32 other = PlayFromPack(pack, key, kind, loop, voice, unused, pairLeft ? CARE_RIGHT : CARE_LEFT);
        second = other >= 0 ? other : NO_SECOND;
    }
    return slot;
}

s32 SoundStreaming_Z::Stop(const char* name)
{
    if (!name) return -1;
    char key[NAME_SIZE + 1] = {};
    strncpy(key, name, NAME_SIZE);
    s32 slot;
    {
        Locked l;
        slot = FindName(key);
        if (slot < 0) return -1;
        if (m_Slots[slot].m_nStatus & ST_THREAD_BUSY) {
            // The thread reads for it now: it is given back once the read is over.
            EndStream(u32(slot), nullptr);
            return slot;
        }
    }
    ReleaseStreamBuffer(u32(slot));
    return slot;
}

void SoundStreaming_Z::ReleaseEnded()
{
    for (u32 i = 0; i < NB_SLOTS; ++i) {
        bool release;
        {
            Locked l;
            const u32 st = m_Slots[i].m_nStatus;
            release = (st & ST_RELEASE) && !(st & ST_THREAD_BUSY);
        }
        if (release) ReleaseStreamBuffer(i);
    }
}

void SoundStreaming_Z::ReleaseStreamBuffer(unsigned long slotIndex)
{
    if (slotIndex >= NB_SLOTS) return;
    const u32 i = u32(slotIndex);
    StreamBuffer_Z& s = m_Slots[i];
    Held_Z held;
    {
        Locked l;
        if (s.m_nStatus & ST_THREAD_BUSY) {
            EndStream(i, nullptr);
            return;
        }
        Detach(i, held);
    }
    // Outside the lock: closing waits for a read in flight, whose completion takes the lock.
    if (held.m_bFile) DVDClose(&s.m_File);
    GiveBack(held);
    Locked l;
    s.m_nBufferSize = s.m_nDataLength = s.m_nPackOffset = s.m_nReadPos = s.m_nEndOffset = 0;
    s.m_nType = STREAM_DSP;
    s.m_nStatus = 0;
}

// Takes the slot's resources out; the slot stays taken (ST_RELEASE) until it is reset.
void SoundStreaming_Z::Detach(u32 i, Held_Z& held)
{
    StreamBuffer_Z& s = m_Slots[i];
    held.m_bFile = s.m_nStatus != 0 || s.m_File.length != 0;
    m_Names[i][0] = 0;
    ++m_nGen[i];
    DropElements(i);
    if (i < NB_DSP_SLOTS) {
        DspVoice_Z& d = m_Dsp[i];
        held.m_pVoices[0] = d.m_pVoice;
        held.m_nAux = d.m_nAuxAddress;
        held.m_nPhysical = d.m_nPhysical;
        d = DspVoice_Z{};
    } else if (i == WAV_SLOT) {
        held.m_pVoices[0] = m_Wav.m_pLeft;
        held.m_pVoices[1] = m_Wav.m_pRight;
        held.m_nAux = m_Wav.m_nAuxAddress;
        held.m_nPhysical = m_Wav.m_nPhysical;
        held.m_pConvert = m_Wav.m_pConvert;
        m_Wav = WavVoice_Z{};
    }
    s.m_nStatus = ST_RELEASE;
}

void SoundStreaming_Z::GiveBack(Held_Z& held)
{
    for (AXVPB* v : held.m_pVoices) {
        if (!v) continue;
        AXSetVoiceState(v, AX_PB_STATE_STOP);
        MIXReleaseChannel(v);
        AXFreeVoice(v);
    }
    if (held.m_nPhysical) AXHostUnmapSampleMemory(held.m_nPhysical);
    if (held.m_nAux && gData.m_pAramManager) gData.m_pAramManager->Free(held.m_nAux);
    if (held.m_pConvert) Free_Z(held.m_pConvert);
    held = Held_Z{};
}

// NOTE: the thread does not give the memory back itself (the heaps and the aux records are
// the main thread's): it stops the voices and marks the slot; Update gives it back.
void SoundStreaming_Z::EndStream(u32 i, const char* why)
{
    StreamBuffer_Z& s = m_Slots[i];
    if (why) OSReport("SoundStreaming_Z : %.16s %s; the stream ends\n", m_Names[i], why);
    if (i < NB_DSP_SLOTS && m_Dsp[i].m_pVoice) AXSetVoiceState(m_Dsp[i].m_pVoice, AX_PB_STATE_STOP);
    if (i == WAV_SLOT) {
        if (m_Wav.m_pLeft) AXSetVoiceState(m_Wav.m_pLeft, AX_PB_STATE_STOP);
        if (m_Wav.m_pRight) AXSetVoiceState(m_Wav.m_pRight, AX_PB_STATE_STOP);
    }
    m_Names[i][0] = 0;
    ++m_nGen[i];
    DropElements(i);
    s.m_nStatus = ST_RELEASE | (s.m_nStatus & ST_THREAD_BUSY);
}

// NOTE: only the slot's own commands go; the other streams keep their pending reads.
void SoundStreaming_Z::DropElements(u32 slot)
{
    auto drop = [slot](StreamerElt*& head, StreamerElt*& tail, u32& count) {
        StreamerElt* kept = nullptr;
        StreamerElt* last = nullptr;
        count = 0;
        for (StreamerElt* e = head; e;) {
            StreamerElt* next = e->m_pNext;
            e->m_pNext = nullptr;
            if (e->m_nSlot == slot) {
                e->m_nCommand = 0;
            } else {
                if (last) last->m_pNext = e;
                else kept = e;
                last = e;
                ++count;
            }
            e = next;
        }
        head = kept;
        tail = last;
    };
    drop(m_pRefillHead, m_pRefillTail, m_nRefillCount);
    drop(m_pPreloadHead, m_pPreloadTail, m_nPreloadCount);
}

void SoundStreaming_Z::Pause(unsigned long bits)
{
    Locked l;
    StreamBuffer_Z& w = m_Slots[WAV_SLOT];
    if ((w.m_nStatus & ST_PLAYING) && m_Wav.m_pLeft) {
        const int input = (bits & 2) ? MIX_LEVEL_SILENT : int(m_fWavLevel);
        MIXSetInput(m_Wav.m_pLeft, input);
        MIXSetInput(m_Wav.m_pRight, input);
        if (bits & 2) w.m_nStatus |= ST_PAUSED;
        else w.m_nStatus &= ~ST_PAUSED;
    }
    for (u32 i = 0; i < NB_DSP_SLOTS; ++i) {
        StreamBuffer_Z& s = m_Slots[i];
        if (!(s.m_nStatus & ST_PLAYING) || !m_Dsp[i].m_pVoice) continue;
        if (bits & 1) {
            AXSetVoiceState(m_Dsp[i].m_pVoice, AX_PB_STATE_STOP);
            s.m_nStatus |= ST_PAUSED;
        } else {
            // NOTE: a voice not started yet is left for the thread to start.
            if (!(s.m_nStatus & (ST_FIRST_READ | ST_START))) AXSetVoiceState(m_Dsp[i].m_pVoice, AX_PB_STATE_RUN);
            s.m_nStatus &= ~ST_PAUSED;
        }
    }
}

void SoundStreaming_Z::SetWavVol(f32 level)
{
    Locked l;
    m_fWavLevel = level;
    const StreamBuffer_Z& w = m_Slots[WAV_SLOT];
    if ((w.m_nStatus & ST_PLAYING) && !(w.m_nStatus & (ST_PAUSED | ST_FIRST_READ | ST_START)) && m_Wav.m_pLeft) {
        MIXSetInput(m_Wav.m_pLeft, int(level));
        MIXSetInput(m_Wav.m_pRight, int(level));
    }
}

u32 SoundStreaming_Z::GetStatus(const char* name)
{
    if (!name) return 0;
    char key[NAME_SIZE + 1] = {};
    strncpy(key, name, NAME_SIZE);
    Locked l;
    const s32 slot = FindName(key);
    return slot < 0 ? 0 : (m_Slots[slot].m_nStatus & ST_PLAYING);
}

u32 SoundStreaming_Z::GetStatus(unsigned long slot)
{
    if (slot >= NB_SLOTS) return 0;
    Locked l;
    return m_Slots[slot].m_nStatus & ST_PLAYING;
}

u32 SoundStreaming_Z::GetSlotStatus(u32 slot) const
{
    Locked l;
    return slot < NB_SLOTS ? m_Slots[slot].m_nStatus : 0;
}

AXVPB* SoundStreaming_Z::GetVoice(u32 slot, u32 channel) const
{
    Locked l;
    if (slot < NB_DSP_SLOTS) return channel == 0 ? m_Dsp[slot].m_pVoice : nullptr;
    if (slot == WAV_SLOT) return channel == 0 ? m_Wav.m_pLeft : channel == 1 ? m_Wav.m_pRight : nullptr;
    return nullptr;
}

unsigned long SoundStreaming_Z::GetAuxAddress(u32 slot) const
{
    Locked l;
    if (slot < NB_DSP_SLOTS) return m_Dsp[slot].m_nAuxAddress;
    return slot == WAV_SLOT ? m_Wav.m_nAuxAddress : 0;
}

u32 SoundStreaming_Z::GetNbPending(u32 slot) const
{
    Locked l;
    u32 n = 0;
    for (const StreamerElt* e = m_pRefillHead; e; e = e->m_pNext) n += e->m_nSlot == slot;
    for (const StreamerElt* e = m_pPreloadHead; e; e = e->m_pNext) n += e->m_nSlot == slot;
    return n;
}

void SoundStreaming_Z::Update()
{
    ReleaseEnded();
    OSWakeupThread(&m_Queue);
}

// ---- Command lists (under the lock) ------------------------------------------------------

void SoundStreaming_Z::AddStreamerElt(unsigned long command, unsigned long slot, unsigned long count)
{
    StreamerElt* e = &m_Commands[m_nRefillIndex];
    m_nRefillIndex = (m_nRefillIndex + 1) % NB_REFILL;
    e->m_nCommand = u32(command);
    e->m_nSlot = u32(slot);
    e->m_nCount = u32(count);
    e->m_pNext = nullptr;
    if (m_pRefillTail) m_pRefillTail->m_pNext = e;
    else m_pRefillHead = e;
    m_pRefillTail = e;
    ++m_nRefillCount;
}

void SoundStreaming_Z::AddPreloadStreamerElt(unsigned long command, unsigned long slot, unsigned long count)
{
    StreamerElt* e = &m_Commands[NB_REFILL + m_nPreloadIndex];
    m_nPreloadIndex = (m_nPreloadIndex + 1) % NB_PRELOAD;
    e->m_nCommand = u32(command);
    e->m_nSlot = u32(slot);
    e->m_nCount = u32(count);
    e->m_pNext = nullptr;
    if (m_pPreloadTail) m_pPreloadTail->m_pNext = e;
    else m_pPreloadHead = e;
    m_pPreloadTail = e;
    ++m_nPreloadCount;
}

// ---- The thread ------------------------------------------------------------------------

void* SoundStreaming_Z::MainLoop(void* self)
{
    SoundStreaming_Z* s = static_cast<SoundStreaming_Z*>(self);
    for (;;) {
        OSSleepThread(&s->m_Queue);
        s->Pass();
    }
    return nullptr;
}

void SoundStreaming_Z::Pass()
{
    {
        Locked l;
        for (u32 i = 0; i <= WAV_SLOT; ++i) {
            StreamBuffer_Z& s = m_Slots[i];
            const u32 st = s.m_nStatus;
            if (!(st & ST_PLAYING) || (st & (ST_READING | ST_PAUSED | ST_RELEASE))) continue;
            if (st & ST_FIRST_READ) {
                const u32 header = (st & ST_PACK) ? 0 : s.m_nType == STREAM_WAV ? 64 : DSP_HEADER;
                AddPreloadStreamerElt(CMD_READ, i, s.m_nBufferSize + header);
                s.m_nStatus |= ST_READING;
            } else if (st & ST_START) {
                StartVoices(i);
            } else if (st & ST_ENDING) {
                AXVPB* v = i == WAV_SLOT ? m_Wav.m_pLeft : m_Dsp[i].m_pVoice;
                if (AXGetVoiceState(v) == AX_PB_STATE_STOP) EndStream(i, nullptr);
            } else {
                Watch(i);
            }
        }
    }
    UpdateCDStreamer();
    // NOTE: a first buffer read in this pass starts its voices in this pass too, not at the
    // next wake-up: how often the thread is woken within a frame (the loaders wake it while they
    // wait) then never moves the frame in which a stream is first heard.
    Locked l;
    for (u32 i = 0; i <= WAV_SLOT; ++i) {
        const u32 st = m_Slots[i].m_nStatus;
        if ((st & ST_PLAYING) && (st & ST_START) && !(st & (ST_READING | ST_PAUSED | ST_RELEASE))) StartVoices(i);
    }
}

void SoundStreaming_Z::StartVoices(u32 i)
{
    StreamBuffer_Z& s = m_Slots[i];
    if (i == WAV_SLOT) {
        MIXInitChannel(m_Wav.m_pLeft, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 0, 127, 0);
        MIXInitChannel(m_Wav.m_pRight, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 127, 127, 0);
        const int input = (s.m_nStatus & ST_PAUSED) ? MIX_LEVEL_SILENT : int(m_fWavLevel);
        MIXSetInput(m_Wav.m_pLeft, input);
        MIXSetInput(m_Wav.m_pRight, input);
        // The main mix takes the settings now, not at the next audio frame.
        MIXUpdateSettings();
        AXSetVoiceState(m_Wav.m_pLeft, AX_PB_STATE_RUN);
        AXSetVoiceState(m_Wav.m_pRight, AX_PB_STATE_RUN);
    } else {
        MIXUpdateSettings();
        AXSetVoiceState(m_Dsp[i].m_pVoice, AX_PB_STATE_RUN);
    }
    s.m_nStatus = (s.m_nStatus | ST_FIRST_HALF) & ~(ST_SECOND_HALF | ST_START);
}

void SoundStreaming_Z::Watch(u32 i)
{
    StreamBuffer_Z& s = m_Slots[i];
    const u32 S = s.m_nBufferSize;
    u32 half;
    u32* seen;
    if (i == WAV_SLOT) {
        const u32 a = m_Wav.m_nPhysical;
        half = AXGetVoiceCurrentAddr(m_Wav.m_pLeft) > a / 2 + S / 8 ? 1 : 0;
        seen = &m_Wav.m_nHalfSeen;
        m_Wav.m_nHalfNow = half;
    } else {
        const u32 p = m_Dsp[i].m_nPhysical;
        half = AXGetVoiceCurrentAddr(m_Dsp[i].m_pVoice) > 2 * p + S ? 1 : 0;
        seen = &m_Dsp[i].m_nHalfSeen;
        m_Dsp[i].m_nHalfNow = half;
    }
    if (half == *seen) return;
    if (s.m_nStatus & ST_END_READ) {
        // NOTE: no refill is queued for a stream that ends: it would sit at the head of the
        // list and hold up the other streams' refills until this one is released.
        s.m_nStatus = (s.m_nStatus & ~ST_END_READ) | ST_ENDING;
        const u32 endHalf = m_nEndHalf[i];
        // NOTE: the end is counted from the start of the half holding the last data, not
        // from wherever the voice is when the thread looks.
        if (i == WAV_SLOT) {
            const u32 a = m_Wav.m_nPhysical;
            const u32 left = a / 2 + endHalf * (S / 8), right = a / 2 + S / 4 + endHalf * (S / 8);
            AXVPB* voices[2] = {m_Wav.m_pLeft, m_Wav.m_pRight};
            const u32 starts[2] = {left, right};
            for (int c = 0; c < 2; ++c) {
                AXSetVoiceType(voices[c], AX_PB_TYPE_NORMAL);
                AXSetVoiceLoop(voices[c], 0);
                AXSetVoiceLoopAddr(voices[c], starts[c] + s.m_nEndOffset);
                AXSetVoiceEndAddr(voices[c], starts[c] + s.m_nEndOffset - 1);
            }
        } else {
            const u32 start = 2 * m_Dsp[i].m_nPhysical + endHalf * S;
            AXVPB* v = m_Dsp[i].m_pVoice;
            AXSetVoiceType(v, AX_PB_TYPE_NORMAL);
            AXSetVoiceLoop(v, 0);
            AXSetVoiceLoopAddr(v, start + s.m_nEndOffset);
            AXSetVoiceEndAddr(v, start + s.m_nEndOffset - 1);
        }
        return;
    }
    AddStreamerElt(CMD_READ, i, S / 2);
    s.m_nStatus |= ST_READING;
    *seen = half;
}

void SoundStreaming_Z::UpdateCDStreamer()
{
    bool inFlight;
    {
        Locked l;
        inFlight = m_pInFlight != nullptr;
    }
    if (inFlight) WatchDisc();
    {
        // The read can have come in meanwhile: the disc trouble is over once it is.
        Locked l;
        inFlight = m_pInFlight != nullptr;
    }
    if (!inFlight) EndDiscTrouble();
    Locked l;
    // NOTE: a read in flight whose command was dropped with its slot still owns the read
    // buffer: nothing else starts until it completes.
    if (m_pInFlight) return;
    if (m_pPreloadHead) {
        while (StreamerElt* e = m_pPreloadHead) {
            m_pPreloadHead = e->m_pNext;
            if (!m_pPreloadHead) m_pPreloadTail = nullptr;
            --m_nPreloadCount;
            e->m_pNext = nullptr;
            HandleCDCommand(e, &m_Slots[e->m_nSlot], 1);
        }
        return;
    }
    if (m_pRefillHead) HandleCDCommand(m_pRefillHead, &m_Slots[m_pRefillHead->m_nSlot], 0);
}

// Disc trouble while a read is in flight (the drive busy over a second, or a fatal, no-disc,
// wrong-disc or retry state) mutes the music until the read is in; the drive states the disc
// handler shows a screen for are reported through its report callback, as its wait would, and
// the screen's end once the read is in (UpdateCDStreamer). The game only records a report made
// on this thread; its main thread shows the screen.
// NOTE: the thread does not wait in the disc handler: it looks once at each wake-up. The
// handler's wait would poll the remotes and the HOME button from this thread, and hold the
// frame's end, which waits for this thread, while the screen should be shown. The main thread's
// error frames wake it instead.
void SoundStreaming_Z::WatchDisc()
{
    const f32 busy = DVDHandler::CheckBusyState(nullptr);
    const s32 state = DVDHandler::m_lastErr;
    const bool error = state == DVD_STATE_FATAL_ERROR || state == DVD_STATE_NO_DISK || state == DVD_STATE_WRONG_DISK ||
                       state == DVD_STATE_RETRY;
    if (!m_bDiscTrouble && (error || busy > 1.0f)) {
        {
            Locked l;
            const u32 st = m_Slots[WAV_SLOT].m_nStatus;
            m_bPausedBeforeTrouble = (st & ST_PLAYING) && (st & ST_PAUSED);
        }
        m_bDiscTrouble = true;
        Pause(2);
    }
    // The disc handler's rules: an error state shows at once; a busy drive keeps the screen of
    // the error it recovers from, or shows its own after BUSY_LIMIT seconds.
    s32 show = 0;
    if (error) show = state;
    else if (state == DVD_STATE_BUSY && m_nDiscShown != 0 && m_nDiscShown != DVD_STATE_BUSY) show = m_nDiscShown;
    else if (state == DVD_STATE_BUSY && (m_nDiscShown == DVD_STATE_BUSY || busy > DVDHandler::BUSY_LIMIT)) show = DVD_STATE_BUSY;
    if (show == 0) return;
    m_nDiscShown = show;
    DVDHandler::ShowDVDErr(u32(show));
}

// Reads n bytes at file offset off into dst (any offset, length and address): the drive reads
// whole 32-byte blocks at 4-byte offsets into the 32-byte-aligned place at or after dst, and
// the bytes move down. The read buffer keeps 96 bytes of room after dst + n for that.
bool SoundStreaming_Z::ReadAt(DVDFileInfo* file, u32 off, u32 n, u8* dst)
{
    if (!n) return true;
    const u32 fileEnd = (file->length + 31) & ~31u;
    u32 lo = off & ~3u;
    const u32 length = (off + n - lo + 31) & ~31u;
    if (lo + length > fileEnd) {
        if (length > fileEnd) return false;
        lo = (fileEnd - length) & ~3u;
    }
    u8* at = (u8*)(((uintptr_t)dst + 31) & ~uintptr_t(31));
    // A synchronous read of this thread, waited for as the disc handler waits: the drive's
    // trouble meanwhile is reported as for a refill in flight.
    DVDHandler::ClearBusyTimer();
    m_bReadDone = false;
    if (!DVDReadAsyncPrio(file, at, s32(length), s32(lo), ReadInt, 2)) return false;
    WaitRead(file);
    EndDiscTrouble();
    if (m_nReadResult < 0 || DVDGetTransferredSize(file) != length) return false;
    if (at + (off - lo) != dst) memmove(dst, at + (off - lo), n);
    return true;
}

void SoundStreaming_Z::ReadInt(s32 result, DVDFileInfo* file)
{
    SoundStreaming_Z* self = static_cast<SoundStreaming_Z*>(file->cb.userData);
    if (!self) return;
    self->m_nReadResult = result;
    self->m_bReadDone = true;
}

// Looks at the drive once a wake-up until the read is in: a drive that reads well ends the read
// within the look (under the virtual clock at once, the look letting the drive run).
// NOTE: no tight loop of looks: under the virtual clock each look at a held drive moves the
// clock on, which would end the drive's trouble in no time.
void SoundStreaming_Z::WaitRead(DVDFileInfo* file)
{
    try {
        while (!m_bReadDone) {
            WatchDisc();
            if (m_bReadDone) break;
            OSSleepThread(&m_Queue);
        }
    } catch (...) {
        // The thread is cancelled: the read's block goes out of the drive before it does.
        DVDCancel(&file->cb);
        throw;
    }
}

// The disc trouble is over: the screen's end is reported (the game's resolution callback
// records it for the main thread; this is not the main thread) and the music comes back.
void SoundStreaming_Z::EndDiscTrouble()
{
    if (m_nDiscShown != 0) {
        const DVDHandler::ErrCallback resolution = DVDHandler::m_errResolutionCb;
        const s32 index = DVDHandler::GetErrIndex(m_nDiscShown);
        m_nDiscShown = 0;
        if (resolution && index >= 0) resolution(DVDHandler::DVDERR(index));
    }
    if (m_bDiscTrouble) {
        m_bDiscTrouble = false;
        if (!m_bPausedBeforeTrouble) Pause(0);
    }
}

// Fills count bytes of dest from the stream's read position: at the end of the data a
// looping stream goes on from its loop start (as often as it takes to fill the buffer),
// another one is padded with zeros. The read position moves on by the `used` bytes the
// caller takes. dataBytes: bytes of sound among those used before the end; ended: the end lies
// among them. Outside the lock: the slot is marked ST_THREAD_BUSY meanwhile.
// NOTE: every byte is read, also the last few of a file whose data is not a multiple of 32
// bytes long, so a loop or an end never replays or skips a piece of the buffer.
bool SoundStreaming_Z::Fill(StreamBuffer_Z& s, u8* dest, u32 count, u32 used, bool& ended, u32& dataBytes)
{
    const bool loop = (s.m_nStatus & ST_LOOP) != 0;
    const bool wav = s.m_nType == STREAM_WAV;
    const u32 loopStart = (s.m_nStatus & ST_PACK) ? 0 : wav ? WAV_HEADER : DSP_HEADER;
    ended = false;
    dataBytes = 0;
    u32 pos = s.m_nReadPos, filled = 0, newPos = pos;
    bool newPosSet = false;
    while (filled < count) {
        const u32 remaining = s.m_nDataLength > pos ? s.m_nDataLength - pos : 0;
        if (remaining == 0) {
            if (loop && pos != loopStart && s.m_nDataLength > loopStart) {
                pos = loopStart;
                continue;
            }
            memset(dest + filled, 0, count - filled);
            if (!newPosSet) {
                ended = true;
                newPos = pos;
                newPosSet = true;
            }
            break;
        }
        const u32 take = remaining < count - filled ? remaining : count - filled;
        if (!ReadAt(&s.m_File, s.m_nPackOffset + pos, take, dest + filled)) return false;
        if (!newPosSet && filled + take >= used) {
            newPos = pos + (used - filled);
            dataBytes += used - filled;
            newPosSet = true;
        } else if (!newPosSet) {
            dataBytes += take;
        }
        // A WAV that does not loop ends on 512 zeroed bytes.
        if (!loop && wav && take == remaining) {
            const u32 z = take < 512 ? take : 512;
            memset(dest + filled + take - z, 0, z);
        }
        filled += take;
        pos += take;
    }
    if (!newPosSet) newPos = pos;
    s.m_nReadPos = newPos;
    return true;
}

void SoundStreaming_Z::HandleCDCommand(StreamerElt* element, StreamBuffer_Z* slot, char preload)
{
    // Under the lock.
    const u32 i = element->m_nSlot;
    StreamBuffer_Z& s = *slot;
    if (!(s.m_nStatus & ST_PLAYING) || element->m_nCommand != CMD_READ || (s.m_nStatus & (ST_ENDING | ST_RELEASE)))
        return;
    const u32 count = element->m_nCount;
    const u32 remaining = s.m_nDataLength > s.m_nReadPos ? s.m_nDataLength - s.m_nReadPos : 0;
    // The drive reads whole blocks at 4-byte offsets: any other refill is read here.
    if (!preload && remaining >= count && (s.m_nPackOffset + s.m_nReadPos) % 4 == 0) {
        m_nDiscState = DISC_READING;
        m_pInFlight = element;
        m_nInFlightGen = m_nGen[i];
        DVDHandler::ClearBusyTimer();
        if (!DVDReadAsyncPrio(&s.m_File, m_pReadBuffer, s32(count), s32(s.m_nPackOffset + s.m_nReadPos), CdStreamInt, 2)) {
            m_pInFlight = nullptr;
            m_nDiscState = DISC_IDLE;
            EndStream(i, "cannot be read");
            return;
        }
        s.m_nReadPos += count;
        return;
    }
    // The first read, the last data or a wrap to the loop start: read here, outside the lock.
    // NOTE: a WAV file's first read covers its header and the ring (44 + S bytes) but is
    // rounded up to 32: the read position moves on by 44 + S, so the next read starts where
    // the sound data stopped.
    const bool wavFile = s.m_nType == STREAM_WAV && !(s.m_nStatus & ST_PACK);
    const u32 used = (preload && wavFile) ? WAV_HEADER + s.m_nBufferSize : count;
    const u32 gen = m_nGen[i];
    s.m_nStatus |= ST_THREAD_BUSY;
    m_nDiscState = DISC_READING;
    StreamBuffer_Z work = s;
    bool ended = false;
    u32 dataBytes = 0;
    bool ok;
    {
        // Held again on the way out, also when the thread is cancelled while it waits.
        struct Released {
            BOOL level = OSEnableInterrupts();
            ~Released() { OSRestoreInterrupts(level); }
        } released;
        ok = Fill(work, m_pReadBuffer, count, used, ended, dataBytes);
    }
    m_nDiscState = DISC_IDLE;
    s.m_nStatus &= ~ST_THREAD_BUSY;
    if (gen != m_nGen[i]) return;   // stopped meanwhile
    if (!ok) {
        EndStream(i, "cannot be read");
        return;
    }
    s.m_nReadPos = work.m_nReadPos;
    if (ended) {
        const u32 S = s.m_nBufferSize;
        u32 data = dataBytes, half;
        if (preload) {
            const u32 header = (s.m_nStatus & ST_PACK) ? 0 : wavFile ? WAV_HEADER : DSP_HEADER;
            data = data > header ? data - header : 0;
            half = data > S / 2 ? 1 : 0;
            if (half) data -= S / 2;
        } else {
            half = (s.m_nStatus & ST_FIRST_HALF) ? 0 : 1;
        }
        m_nEndHalf[i] = half;
        s.m_nEndOffset = s.m_nType == STREAM_WAV ? data / 4 : data * 2;
    }
    PostUpdate(element, preload != 0);
    if (ended) s.m_nStatus |= ST_END_READ;
    if (!preload) {
        // The head of the refill list: done.
        m_pRefillHead = element->m_pNext;
        if (!m_pRefillHead) m_pRefillTail = nullptr;
        --m_nRefillCount;
        element->m_pNext = nullptr;
    }
}

void SoundStreaming_Z::CdStreamInt(s32 result, DVDFileInfo* file)
{
    SoundStreaming_Z* self = static_cast<SoundStreaming_Z*>(file->cb.userData);
    if (!self) return;
    Locked l;
    StreamerElt* e = self->m_pInFlight;
    self->m_pInFlight = nullptr;
    self->m_nDiscState = DISC_IDLE;
    if (!e) return;
    const u32 i = e->m_nSlot;
    const bool current = self->m_nGen[i] == self->m_nInFlightGen;
    if (self->m_pRefillHead == e) {
        self->m_pRefillHead = e->m_pNext;
        if (!self->m_pRefillHead) self->m_pRefillTail = nullptr;
        --self->m_nRefillCount;
        e->m_pNext = nullptr;
    }
    if (!current) return;
    StreamBuffer_Z& s = self->m_Slots[i];
    if (!(s.m_nStatus & ST_PLAYING)) return;
    // NOTE: a failed read is not played: the stream ends with a message.
    if (result < 0 || DVDGetTransferredSize(file) < e->m_nCount) {
        self->EndStream(i, "cannot be read");
        return;
    }
    self->PostUpdate(e, false);
}

bool SoundStreaming_Z::AuxWrite(u32 physical, const u8* source, u32 size)
{
    return AXHostWriteSampleMemory(physical, source, size) != 0;
}

void SoundStreaming_Z::PostUpdate(StreamerElt* element, bool preload)
{
    const u32 type = m_Slots[element->m_nSlot].m_nType;
    if (type == STREAM_DSP) {
        m_nPostSlot = element->m_nSlot;
        PostUpdateDSP(preload);
    } else if (type == STREAM_WAV) {
        PostUpdateWAV(preload);
    }
}

void SoundStreaming_Z::PostUpdateDSP(char)
{
    const u32 i = m_nPostSlot;
    StreamBuffer_Z& s = m_Slots[i];
    DspVoice_Z& d = m_Dsp[i];
    const u32 S = s.m_nBufferSize, p = d.m_nPhysical;
    const bool pack = (s.m_nStatus & ST_PACK) != 0;
    s.m_nStatus &= ~ST_READING;
    if (s.m_nStatus & ST_FIRST_READ) {
        const u8* data = m_pReadBuffer + (pack ? 0 : DSP_HEADER);
        AuxWrite(p, data, S);
        AXSetVoiceType(d.m_pVoice, AX_PB_TYPE_STREAM);
        SetAddr(d.m_pVoice, AX_PB_FORMAT_ADPCM, 2 * p + 2, 2 * p + 2 * S - 1, 2 * p + 2);
        AXPBADPCM adpcm = {};
        for (int k = 0; k < 16; ++k) {
            const u16 c = pack ? m_PackEntries[i].m_Coefs[k] : Be16(m_pReadBuffer + 28 + 2 * k);
            adpcm.a[k / 2][k % 2] = c;
        }
        adpcm.pred_scale = data[0];
        d.m_Adpcm = adpcm;
        AXSetVoiceAdpcm(d.m_pVoice, &adpcm);
        const u32 rate = pack ? m_PackEntries[i].m_nSampleRate : Be32(m_pReadBuffer + 8);
        SetRatio(d.m_pVoice, f32(rate) / f32(AX_SAMPLE_RATE));
        s.m_nStatus = (s.m_nStatus & ~ST_FIRST_READ) | ST_START;
    } else if (s.m_nStatus & ST_FIRST_HALF) {
        AuxWrite(p, m_pReadBuffer, S / 2);
        s.m_nStatus = (s.m_nStatus | ST_SECOND_HALF) & ~ST_FIRST_HALF;
    } else if (s.m_nStatus & ST_SECOND_HALF) {
        AuxWrite(p + S / 2, m_pReadBuffer, S / 2);
        s.m_nStatus = (s.m_nStatus | ST_FIRST_HALF) & ~ST_SECOND_HALF;
    }
}

void SoundStreaming_Z::WavToDsp(unsigned char* source, unsigned char* left, unsigned char* right, unsigned long n)
{
    for (unsigned long k = 0; k + 4 <= n; k += 4) {
        *left++ = source[k + 1];
        *left++ = source[k];
        *right++ = source[k + 3];
        *right++ = source[k + 2];
    }
}

void SoundStreaming_Z::PostUpdateWAV(char)
{
    StreamBuffer_Z& s = m_Slots[WAV_SLOT];
    const u32 S = s.m_nBufferSize, a = m_Wav.m_nPhysical;
    u8* conv = m_Wav.m_pConvert;
    const bool pack = (s.m_nStatus & ST_PACK) != 0;
    s.m_nStatus &= ~ST_READING;
    if (s.m_nStatus & ST_FIRST_READ) {
        const u16 channels = pack ? 2 : Le16(m_pReadBuffer + 22);
        const u32 rate = pack ? AX_SAMPLE_RATE : Le32(m_pReadBuffer + 24);
        if ((channels != 1 && channels != 2) || rate == 0) {
            EndStream(WAV_SLOT, "is no WAV file of 1 or 2 channels");
            return;
        }
        WavToDsp(m_pReadBuffer + (pack ? 0 : WAV_HEADER), conv, conv + S / 2, S);
        AuxWrite(a, conv, S);
        SetAddr(m_Wav.m_pLeft, AX_PB_FORMAT_PCM16, a / 2, a / 2 + S / 4 - 1, a / 2);
        SetAddr(m_Wav.m_pRight, AX_PB_FORMAT_PCM16, a / 2 + S / 4, a / 2 + S / 2 - 1, a / 2 + S / 4);
        const f32 ratio = (f32(rate) / f32(3 - channels)) / f32(AX_SAMPLE_RATE);
        for (AXVPB* v : {m_Wav.m_pLeft, m_Wav.m_pRight}) {
            AXSetVoiceType(v, AX_PB_TYPE_STREAM);
            SetRatio(v, ratio);
        }
        s.m_nStatus = (s.m_nStatus & ~ST_FIRST_READ) | ST_START;
    } else if (s.m_nStatus & (ST_FIRST_HALF | ST_SECOND_HALF)) {
        const bool first = (s.m_nStatus & ST_FIRST_HALF) != 0;
        WavToDsp(m_pReadBuffer, conv, conv + S / 4, S / 2);
        AuxWrite(a + (first ? 0 : S / 4), conv, S / 4);
        AuxWrite(a + S / 2 + (first ? 0 : S / 4), conv + S / 4, S / 4);
        s.m_nStatus = first ? (s.m_nStatus | ST_SECOND_HALF) & ~ST_FIRST_HALF
                            : (s.m_nStatus | ST_FIRST_HALF) & ~ST_SECOND_HALF;
    }
}
