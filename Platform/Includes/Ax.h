// Ax.h: the console's audio voice library, by its names: a software mixer at 32 kHz.
// Voices play DSP-ADPCM (8-byte frames: a predictor/scale byte and 14 four-bit samples,
// 16 coefficients, two history samples) or 16-bit PCM from sample memory, through a rate
// converter, into the main stereo mix and the four remote-speaker outputs (6 kHz).
// Every call may come from any thread: the mixer's state sits under one lock of its own.
// The frame callback runs once per audio frame (96 samples, 3 ms) on the thread that mixes
// (the audio device's thread, or the caller of the Host.h render seam), outside that lock.
// Host-side output choice (SDL, null sink) and rendering on demand live in Host.h.
#pragma once
#include "Types.h"

#define AX_MAX_VOICES        64        // 38 for the game, the movie and the home menu, never stolen
#define AX_SAMPLE_RATE       32000
#define AX_FRAME_SAMPLES     96        // one audio frame: 3 ms at 32 kHz
#define AX_RMT_SAMPLE_RATE   6000
#define AX_RMT_FRAME_SAMPLES 18        // remote samples of one audio frame
#define AX_RMT_CHANNELS      4

// Voice states and kinds.
enum { AX_PB_STATE_STOP = 0, AX_PB_STATE_RUN = 1 };
enum { AX_PB_TYPE_NORMAL = 0, AX_PB_TYPE_STREAM = 1 };
enum { AX_PB_FORMAT_ADPCM = 0, AX_PB_FORMAT_PCM16 = 10 };
enum { AX_SRC_TYPE_NONE = 0, AX_SRC_TYPE_LINEAR = 1 };
enum { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1 };
#define AX_PRIORITY_NODROP   31
#define AX_VOLUME_ONE        0x8000    // mix levels: 0x8000 is unit gain

// Addresses are 32-bit physical addresses of sample memory: in nibbles for ADPCM (a frame at
// byte b starts at nibble 2b, its samples at 2b+2 .. 2b+15), in samples for PCM16. The end
// address is the last sample played, included.
struct AXPBADDR {
    u16 loopFlag;                       // 1: at the end, go on from the loop address
    u16 format;                         // AX_PB_FORMAT_*
    u16 loopAddressHi, loopAddressLo;
    u16 endAddressHi, endAddressLo;
    u16 currentAddressHi, currentAddressLo;
};
struct AXPBADPCM {
    u16 a[8][2];                        // coefficient pairs, 11 fractional bits
    u16 gain;
    u16 pred_scale;                     // predictor index (high nibble) and scale exponent
    u16 yn1, yn2;                       // the two previous samples
};
struct AXPBADPCMLOOP { u16 loop_pred_scale, loop_yn1, loop_yn2; };   // restored at each loop
struct AXPBSRC {
    u16 ratioHi, ratioLo;               // input samples per output sample, 16.16
    u16 currentAddressFrac;
    u16 last_samples[4];
};
struct AXPBMIX {                        // main and auxiliary send levels (0x8000 = 1.0)
    u16 vL, vR, vS;
    u16 vAuxAL, vAuxAR, vAuxBL, vAuxBR, vAuxCL, vAuxCR;
};
struct AXPBRMTMIX {                     // remote-speaker levels, main and aux per remote
    u16 vMain0, vAux0, vMain1, vAux1, vMain2, vAux2, vMain3, vAux3;
};

struct AXVPB { u32 index; };            // a voice; its state lives in the mixer

typedef void (*AXFrameCallback)(void);
typedef void (*AXVoiceCallback)(void* voice);

#ifdef __cplusplus
extern "C" {
#endif

// --- Library -------------------------------------------------------------------------
void  AXInit(void);                     // voices free, mode stereo; a second call changes nothing
void  AXQuit(void);                     // every voice stopped and freed, callback removed
// Called at the start of every audio frame, before mixing; returns the previous one.
AXFrameCallback AXRegisterCallback(AXFrameCallback callback);
void  AXSetMode(u32 mode);
u32   AXGetMode(void);

// --- Voices ------------------------------------------------------------------------------
// A free voice (stopped, unit main mix, no remote output), or null when all are taken:
// voices are never taken from their owner, whatever the priority.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
void  AXFreeVoice(AXVPB* voice);        // stops it; null is ignored
void  AXSetVoiceState(AXVPB* voice, u16 state);
void  AXSetVoiceType(AXVPB* voice, u16 type);
void  AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);   // also restarts the converter
void  AXSetVoiceLoop(AXVPB* voice, u16 loop);
void  AXSetVoiceLoopAddr(AXVPB* voice, u32 address);
void  AXSetVoiceEndAddr(AXVPB* voice, u32 address);
void  AXSetVoiceCurrentAddr(AXVPB* voice, u32 address);
void  AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void  AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop);
void  AXSetVoiceSrcType(AXVPB* voice, u32 type);
void  AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
void  AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio);
void  AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix);
void  AXSetVoiceRmtOn(AXVPB* voice, u16 on);
void  AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix);

// NOTE: the console's callers read these from the voice's parameter block; here the block
// lives in the mixer and is read back through calls (under the mixer's lock).
u16   AXGetVoiceState(const AXVPB* voice);
u32   AXGetVoiceCurrentAddr(const AXVPB* voice);
u32   AXGetVoiceEndAddr(const AXVPB* voice);
u32   AXGetVoiceLoopAddr(const AXVPB* voice);
u16   AXGetVoiceRmtOn(const AXVPB* voice);
f32   AXGetVoiceSrcRatio(const AXVPB* voice);
void  AXGetVoiceMix(const AXVPB* voice, AXPBMIX* mix);
void  AXGetVoiceRmtMix(const AXVPB* voice, AXPBRMTMIX* mix);
s32   AXGetNbFreeVoices(void);

// --- Auxiliary returns -----------------------------------------------------------------
// No effect runs behind them on the host; the volumes only read back.
u16   AXGetAuxAReturnVolume(void);
u16   AXGetAuxBReturnVolume(void);
u16   AXGetAuxCReturnVolume(void);
void  AXSetAuxAReturnVolume(u16 volume);
void  AXSetAuxBReturnVolume(u16 volume);
void  AXSetAuxCReturnVolume(u16 volume);

// --- Sample memory ---------------------------------------------------------------------
// NOTE: host memory has no physical addresses. A block of sample memory is given one here
// before its addresses go into a voice; the same block asked again gets the same address.
// 0 when the block is null, empty, or the 1 GB address space is full. Unmapping a block
// stops the voices that play from it.
u32   AXHostMapSampleMemory(const void* block, u32 size);
void  AXHostUnmapSampleMemory(u32 physical);
// Copies size bytes to the sample memory at physical (a byte address) under the mixer's lock,
// so a thread refilling a block that a voice plays never races the mixing. FALSE, copying
// nothing, when the range is not inside one mapped block.
BOOL  AXHostWriteSampleMemory(u32 physical, const void* source, u32 size);

// --- Remote-speaker output ---------------------------------------------------------------
// Samples of remote output not yet read (below 1: the mixer has run dry).
s32  AXRmtGetSamplesLeft(void);
// Copies up to `count` samples of remote channel `chan` (0..3) into `buffer`; answers how many.
s32  AXRmtGetSamples(s32 chan, s16* buffer, s32 count);
// Moves the remote read position on by `count` samples; answers how far it moved.
s32  AXRmtAdvancePtr(s32 count);

#ifdef __cplusplus
}
#endif
