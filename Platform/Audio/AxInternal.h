// AxInternal.h: the mixer's shared state behind Ax.h and Mix.h. Everything here is read and
// written under AxLock(); the frame callback is called without it.
#pragma once
#include "Ax.h"
#include "Mix.h"
#include <map>
#include <mutex>

namespace ax {

struct Voice {
    bool        acquired = false;
    u32         priority = 0;
    AXVoiceCallback callback = nullptr;
    u32         userContext = 0;
    u16         state = AX_PB_STATE_STOP;
    u16         type = AX_PB_TYPE_NORMAL;
    u16         format = AX_PB_FORMAT_ADPCM;
    u16         loopFlag = 0;
    u32         loopAddr = 0, endAddr = 0, curAddr = 0;
    s16         coef[16] = {};
    u16         predScale = 0;
    s16         yn1 = 0, yn2 = 0;
    u16         loopPredScale = 0;
    s16         loopYn1 = 0, loopYn2 = 0;
    u32         srcType = AX_SRC_TYPE_LINEAR;
    u32         ratio = 0x10000;            // 16.16
    u32         frac = 0;
    bool        primed = false;             // s0 and s1 hold the next two input samples
    bool        draining = false;           // the input ended: s1 is past the end
    s16         s0 = 0, s1 = 0;
    AXPBMIX     mix = {};
    u16         rmtOn = 0;
    AXPBRMTMIX  rmtMix = {};
    // The block the current address lies in (cached lookup of sample memory).
    u32         blockStart = 0, blockEnd = 0;
    const u8*   blockPtr = nullptr;
    // Mixer channel.
    bool        mixOn = false;
    int         input = 0, fader = 0, pan = 64, span = 127;
    int         auxA = MIX_LEVEL_SILENT, auxB = MIX_LEVEL_SILENT, auxC = MIX_LEVEL_SILENT;
    u32         mixMode = 0;
};

struct Block { const u8* ptr; u32 size; };

struct State {
    bool        init = false;
    Voice       voices[AX_MAX_VOICES];
    AXVPB       handles[AX_MAX_VOICES];
    AXFrameCallback callback = nullptr;
    u32         mode = AX_MODE_STEREO;
    u32         mixSoundMode = MIX_SOUND_MODE_STEREO;
    u16         auxReturn[3] = {0, 0, 0};
    std::map<u32, Block> blocks;            // physical start -> host block
    // Remote output ring, one per remote, written together.
    static constexpr s32 RMT_RING = 2048;
    s16         rmt[AX_RMT_CHANNELS][RMT_RING] = {};
    s32         rmtRead = 0, rmtCount = 0;
};

std::mutex& AxLock();
State&      Ax();                           // under AxLock()
Voice*      VoiceOf(const AXVPB* voice);    // under AxLock(); null for a bad handle

// One audio frame: the frame callback, then AX_FRAME_SAMPLES stereo samples (L R
// interleaved) into out, and the remote samples into the remote ring.
void        RenderFrame(s16* out);
void        MixFrameLocked(s16* out);       // the mixing part, under AxLock()
void        PushRemoteLocked(const s32 (&rmt)[AX_RMT_CHANNELS][AX_FRAME_SAMPLES]);
void        ResetRemoteLocked();
void        ApplyMixLocked(Voice& v);

// The decoder of one 8-byte ADPCM frame's sample: the nibble (sign-extended), the header,
// the coefficients and the history.
inline s16 DecodeAdpcm(s32 nibble, u16 predScale, const s16* coef, s16& yn1, s16& yn2)
{
    const s32 pred = (predScale >> 4) & 7;
    const s64 scale = s64(1) << (predScale & 0xF);
    // 64 bits: two products of full-scale coefficients and history already pass 32 bits.
    s64 v = ((nibble * scale) << 11) + s64(coef[pred * 2]) * yn1 + s64(coef[pred * 2 + 1]) * yn2;
    v = (v + 1024) >> 11;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    yn2 = yn1;
    yn1 = s16(v);
    return s16(v);
}

} // namespace ax
