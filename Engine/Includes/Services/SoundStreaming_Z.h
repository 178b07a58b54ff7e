// SoundStreaming_Z: music and long sounds played straight from the disc through rings in
// auxiliary memory, refilled half by half by a thread of its own while the voices play the
// other half. Slots 0-3 play mono DSP-ADPCM (files ending in "DSP", or pack entries) on one
// voice each, slot 4 16-bit PCM WAV on two voices, slot 5 is never serviced. Embedded in
// RVLSoundManager_Z. The read buffer (0x80800 bytes) and the thread's stack come from the
// main heap at Init; a stream's ring (aux memory), voices and WAV conversion buffer are taken
// when it starts and given back when it ends, never per refill.
// Threads: Play, PlayFromPack, Stop, Pause, SetWavVol, GetStatus and Update run on the main
// thread; MainLoop on the streaming thread; CdStreamInt on the disc's worker. Slots, names,
// command lists and the disc state are shared under the interrupt lock. A disc error met by a
// refill is reported from the streaming thread through the disc handler's callbacks (the game
// records it for its main thread).
#pragma once
#include "Types.h"
#include "Ax.h"
#include "Dvd.h"
#include "Os.h"
#include "Services/PackManager_Z.h"
#include <atomic>

class File_Z;

struct SndEmiter_Z;

enum StreamDataType { STREAM_DSP = 1, STREAM_WAV = 2, STREAM_RESERVED = 3 };

struct StreamBuffer_Z {
    u32             m_nBufferSize = 0;              // ring: 0x40000 DSP, 0x80000 WAV
    DVDFileInfo     m_File = {};
    u32             m_nDataLength = 0;              // file length, or the pack entry's size
    u32             m_nPackOffset = 0;
    u32             m_nReadPos = 0;                 // bytes read, relative to the pack offset
    u32             m_nEndOffset = 0;               // end of the data in its half: nibbles / samples
    u32             m_nStatus = 0;
    u32             m_nType = STREAM_DSP;
};

struct StreamerElt {
    u32             m_nCommand = 0;                 // always CMD_READ
    u32             m_nSlot = 0;
    u32             m_nCount = 0;
    StreamerElt*    m_pNext = nullptr;
};

class SoundStreaming_Z {
public:
    static constexpr u32 NB_SLOTS = 6;
    static constexpr u32 NB_DSP_SLOTS = 4;
    static constexpr u32 WAV_SLOT = 4;
    static constexpr u32 NAME_SIZE = 16;            // keys are compared on 16 characters
    static constexpr u32 PATH_SIZE = 128;           // the disc path part of Play's buffer
    static constexpr u32 DSP_RING = 0x40000;
    static constexpr u32 WAV_RING = 0x80000;
    static constexpr u32 READ_BUFFER_SIZE = 0x80800;  // the largest read and room to align it
    static constexpr u32 STACK_SIZE = 4096;
    static constexpr u32 NB_REFILL = 32;
    static constexpr u32 NB_PRELOAD = 6;
    static constexpr u32 DSP_HEADER = 96;
    static constexpr u32 WAV_HEADER = 44;
    static constexpr u32 CMD_READ = 256;
    static constexpr s32 PRELOAD_RESULT = -10;      // CdStreamInt called for a preload
    static constexpr s32 NO_SECOND = -99;

    // Status bits.
    enum : u32 {
        ST_PLAYING      = 0x2,
        ST_FIRST_READ   = 0x4,
        ST_START        = 0x8,
        ST_FIRST_HALF   = 0x10,
        ST_SECOND_HALF  = 0x20,
        ST_PAUSED       = 0x80,
        ST_READING      = 0x100,
        ST_END_READ     = 0x200,
        ST_ENDING       = 0x400,
        ST_LOOP         = 0x800,
        // Host bits: the thread ended the stream; the main thread gives its resources back.
        ST_RELEASE      = 0x1000,
        ST_THREAD_BUSY  = 0x2000,   // the thread reads for it outside the lock
        ST_PACK         = 0x80000000u,
    };
    enum : u32 { DISC_IDLE = 1, DISC_READING = 0x1100 };

                    SoundStreaming_Z();
                    ~SoundStreaming_Z();            // cancels the thread, frees stack and buffer
    void            Init();
    void            Shut();                         // cancels the thread and ends every stream

    // path: the disc path in its first 128 characters, the key from character 128 on.
    s32             Play(const char* path, StreamDataType kind, char loop, SndEmiter_Z* voice);
    s32             PlayFromPack(long pack, const char* name, StreamDataType kind, char loop, SndEmiter_Z* voice,
                                 long& second, CareAboutChannel filter);
    s32             Stop(const char* name);         // the slot released, or -1
    void            Pause(unsigned long bits);      // 2: music muted, 1: DSP voices stopped
    void            SetWavVol(f32 level);           // tenths of a decibel
    u32             GetStatus(const char* name);    // the playing bit of the named slot, 0 when none
    u32             GetStatus(unsigned long slot);
    void            Update();                       // ends streams the thread finished, wakes it

    // The thread's machinery.
    void            ReleaseStreamBuffer(unsigned long slot);
    void            UpdateCDStreamer();
    void            HandleCDCommand(StreamerElt* element, StreamBuffer_Z* slot, char preload);
    void            AddStreamerElt(unsigned long command, unsigned long slot, unsigned long count);
    void            AddPreloadStreamerElt(unsigned long command, unsigned long slot, unsigned long count);
    void            PostUpdateDSP(char preload);
    void            PostUpdateWAV(char preload);
    static void     WavToDsp(unsigned char* source, unsigned char* left, unsigned char* right, unsigned long n);

    // Tests and the sound manager.
    const StreamBuffer_Z& GetSlot(u32 slot) const   { return m_Slots[slot]; }
    u32             GetSlotStatus(u32 slot) const;  // under the lock
    AXVPB*          GetVoice(u32 slot, u32 channel) const;   // DSP: channel 0; WAV: 0 left, 1 right
    unsigned long   GetAuxAddress(u32 slot) const;
    f32             GetWavLevel() const             { return m_fWavLevel; }
    u32             GetNbPending(u32 slot) const;   // refill and preload commands queued for the slot

    // The thread's body and the disc completion.
    void            Pass();                         // one pass over the slots, then UpdateCDStreamer
    static void*    MainLoop(void* self);
    static void     CdStreamInt(s32 result, DVDFileInfo* file);

private:
    struct DspVoice_Z {
        AXVPB*      m_pVoice = nullptr;
        unsigned long m_nAuxAddress = 0;        // host address of the ring in aux memory
        u32         m_nPhysical = 0;
        AXPBADPCM   m_Adpcm = {};
        u32         m_nHalfSeen = 0;
        u32         m_nHalfNow = 0;
    };
    struct WavVoice_Z {
        AXVPB*      m_pLeft = nullptr;
        AXVPB*      m_pRight = nullptr;
        unsigned long m_nAuxAddress = 0;        // host address of the ring in aux memory
        u32         m_nPhysical = 0;
        u8*         m_pConvert = nullptr;
        u32         m_nHalfSeen = 0;
        u32         m_nHalfNow = 0;
    };
    // What a release takes out of a slot under the lock and gives back outside it.
    struct Held_Z {
        DVDFileInfo m_File = {};
        bool        m_bFile = false;
        AXVPB*      m_pVoices[2] = {};
        unsigned long m_nAux = 0;
        u32         m_nPhysical = 0;
        u8*         m_pConvert = nullptr;
    };

    s32             FindName(const char* name) const;       // under the lock
    void            ReleaseEnded();                         // main thread
    void            Detach(u32 slot, Held_Z& held);         // under the lock
    void            GiveBack(Held_Z& held);                 // outside the lock
    void            EndStream(u32 slot, const char* why);   // thread or completion, under the lock
    void            DropElements(u32 slot);                 // under the lock
    bool            ReadAt(DVDFileInfo* file, u32 offset, u32 n, u8* dest);
    bool            Fill(StreamBuffer_Z& s, u8* dest, u32 count, u32 used, bool& ended, u32& dataBytes);
    void            PostUpdate(StreamerElt* element, bool preload);
    void            Watch(u32 slot);
    void            StartVoices(u32 slot);
    void            WatchDisc();                            // a read in flight: mute, report
    void            EndDiscTrouble();                       // the read is in: end, music back
    void            WaitRead(DVDFileInfo* file);            // ReadAt's read
    static void     ReadInt(s32 result, DVDFileInfo* file);
    bool            AuxWrite(u32 physical, const u8* source, u32 size);

    StreamBuffer_Z  m_Slots[NB_SLOTS];
    DspVoice_Z      m_Dsp[NB_DSP_SLOTS];
    WavVoice_Z      m_Wav;
    OSThread        m_Thread = {};
    OSThreadQueue   m_Queue = {};
    void*           m_pStack = nullptr;
    StreamerElt     m_Commands[NB_REFILL + NB_PRELOAD];
    u32             m_nRefillIndex = 0;
    u32             m_nPreloadIndex = 0;
    StreamerElt*    m_pRefillHead = nullptr;
    StreamerElt*    m_pRefillTail = nullptr;
    u32             m_nRefillCount = 0;
    StreamerElt*    m_pPreloadHead = nullptr;
    StreamerElt*    m_pPreloadTail = nullptr;
    u32             m_nPreloadCount = 0;
    u32             m_nDiscState = DISC_IDLE;
    StreamerElt*    m_pInFlight = nullptr;                  // the asynchronous read's element
    u32             m_nInFlightGen = 0;
    u32             m_nPostSlot = 0;                        // the DSP slot PostUpdateDSP fills
    SoundTOCEntry   m_PackEntries[NB_DSP_SLOTS];
    f32             m_fWavLevel = 0.0f;
    char            m_Names[NB_SLOTS][NAME_SIZE];
    u32             m_nGen[NB_SLOTS] = {};                  // +1 at each release
    u32             m_nEndHalf[NB_SLOTS] = {};              // the half holding the last data
    u8*             m_pReadBuffer = nullptr;
    bool            m_bThread = false;
    bool            m_bDiscTrouble = false;                 // the thread muted the music (its own)
    bool            m_bPausedBeforeTrouble = false;
    s32             m_nDiscShown = 0;                       // the drive state it reported, 0: none
    std::atomic<bool> m_bReadDone{false};                   // ReadAt's read is in (the disc's worker)
    std::atomic<s32> m_nReadResult{0};
};
