// The voices: acquisition, parameter setters and read-back, sample memory, and the mixing of
// one audio frame.
#include "AxInternal.h"
#include <cmath>
#include <cstring>

namespace ax {

std::mutex& AxLock()
{
    // A function-local static is built on first use, so every caller gets the same mutex whatever
    // the order of static initialisation.
    static std::mutex lock;
    return lock;
}

State& Ax()
{
    // The one State behind every AX function and the mixer; read and write it only while holding
    // AxLock.
    static State state;
    return state;
}

Voice* VoiceOf(const AXVPB* voice)
{
    // A handle is accepted only when its index is in range and it is the very element of
    // State::handles at that index, so a copied AXVPB or a pointer into other memory gives null.
    if (!voice || voice->index >= AX_MAX_VOICES) return nullptr;
    State& s = Ax();
    if (voice != &s.handles[voice->index]) return nullptr;
    return &s.voices[voice->index];
}

namespace {

// Join(0x0001, 0x0010) gives 0x00010010.
u32 Join(u16 hi, u16 lo) { return (u32(hi) << 16) | lo; }

void InitLocked(State& s)
{
    // Every locked entry point calls this, so the first use from any side sets up the voices and
    // the fixed handle indices; AXQuit clears voices but leaves init set.
    if (s.init) return;
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        s.voices[i] = Voice{};
        s.handles[i].index = i;
    }
    s.mode = AX_MODE_STEREO;
    s.init = true;
}

// Finds the block holding physical byte address p for the voice; false when none.
bool ResolveLocked(State& s, Voice& v, u32 p)
{
    // The cached block saves a map lookup for each sample while the address stays inside it.
    if (v.blockPtr && p >= v.blockStart && p < v.blockEnd) return true;
    // upper_bound finds the first block starting after p, so only the block before it can hold p:
    // with blocks at 32 (size 64) and 128, p = 40 steps back to 32 and 40 < 96 resolves.
    auto it = s.blocks.upper_bound(p);
    if (it == s.blocks.begin()) return false;
    --it;
    if (p >= it->first + it->second.size) return false;
    v.blockStart = it->first;
    v.blockEnd = it->first + it->second.size;
    v.blockPtr = it->second.ptr;
    return true;
}

// The next input sample of the voice, or false when its data ran out (the voice does not loop).
bool FetchLocked(State& s, Voice& v, s16& out)
{
    // endAddr is inclusive: the sample at endAddr still plays, and the wrap or the end comes only
    // once curAddr passes it.
    if (v.curAddr > v.endAddr) {
        if (!v.loopFlag) return false;
        v.curAddr = v.loopAddr;
        // Non-stream ADPCM restarts the loop with its saved header and history; stream voices keep
        // their decoder state across the wrap.
        if (v.format == AX_PB_FORMAT_ADPCM && v.type != AX_PB_TYPE_STREAM) {
            v.predScale = v.loopPredScale;
            v.yn1 = v.loopYn1;
            v.yn2 = v.loopYn2;
        }
    }
    if (v.format == AX_PB_FORMAT_PCM16) {
        // PCM16 addresses count samples, so the byte address is twice the address, and both bytes
        // must lie in the same block.
        const u32 p = v.curAddr * 2;
        if (!ResolveLocked(s, v, p) || p + 1 >= v.blockEnd) return false;
        const u8* b = v.blockPtr + (p - v.blockStart);
        out = s16(u16((b[0] << 8) | b[1]));   // sample memory is big-endian
        ++v.curAddr;
        return true;
    }
    // ADPCM addresses count nibbles; each 8-byte frame is 16 nibbles whose first two are the
    // header byte. With curAddr 0x21 the header is byte 0x10, and curAddr moves on to 0x22.
    if ((v.curAddr & 15) < 2) {                // the frame header
        const u32 p = (v.curAddr & ~15u) >> 1;
        if (!ResolveLocked(s, v, p)) return false;
        v.predScale = v.blockPtr[p - v.blockStart];
        v.curAddr = (v.curAddr & ~15u) + 2;
        // When the end lies inside the header, the call again applies the wrap or end check above.
        if (v.curAddr > v.endAddr) return FetchLocked(s, v, out);
    }
    const u32 p = v.curAddr >> 1;
    if (!ResolveLocked(s, v, p)) return false;
    const u8 byte = v.blockPtr[p - v.blockStart];
    // An even nibble address takes the high nibble, an odd one the low; 8..15 then become -8..-1.
    s32 nibble = (v.curAddr & 1) ? (byte & 0xF) : (byte >> 4);
    if (nibble >= 8) nibble -= 16;
    out = DecodeAdpcm(nibble, v.predScale, v.coef, v.yn1, v.yn2);
    ++v.curAddr;
    return true;
}

// One output sample of a running voice; stops it once its last input sample is out.
s32 NextLocked(State& s, Voice& v)
{
    // Priming loads s0 and s1; a voice with no data stops at once and gives 0, one with a single
    // sample is marked draining.
    if (!v.primed) {
        v.draining = false;
        if (!FetchLocked(s, v, v.s0)) { v.state = AX_PB_STATE_STOP; return 0; }
        if (!FetchLocked(s, v, v.s1)) { v.s1 = 0; v.draining = true; }
        v.primed = true;
        v.frac = 0;
    }
    s32 out = v.s0;
    // frac is a 16.16 position between s0 and s1: s0 = 100, s1 = 200, frac = 0x8000 gives 150.
    // With SRC none or frac 0 the output is s0.
    if (v.srcType != AX_SRC_TYPE_NONE && v.frac)
        out = v.s0 + s32((s64(v.s1 - v.s0) * s64(v.frac)) >> 16);
    v.frac += v.ratio;
    // Each whole step of frac consumes one input: ratio 0x20000 moves two inputs per output. A
    // step needed while draining stops the voice, as no input remains.
    while (v.frac >= 0x10000) {
        v.frac -= 0x10000;
        if (v.draining) { v.state = AX_PB_STATE_STOP; v.primed = false; break; }
        v.s0 = v.s1;
        if (!FetchLocked(s, v, v.s1)) { v.s1 = 0; v.draining = true; }
    }
    return out;
}

// Saturates the wide sums to the s16 range.
s16 Clamp16(s64 v) { return s16(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

} // namespace

void MixFrameLocked(s16* out)
{
    State& s = Ax();
    InitLocked(s);
    // 64-bit sums let many voices add up before the one clamp at the end.
    s64 left[AX_FRAME_SAMPLES] = {}, right[AX_FRAME_SAMPLES] = {};
    s32 rmt[AX_RMT_CHANNELS][AX_FRAME_SAMPLES] = {};
    bool anyRemote = false;
    for (Voice& v : s.voices) {
        if (!v.acquired || v.state != AX_PB_STATE_RUN) continue;
        const u16 rmtMain[AX_RMT_CHANNELS] = {v.rmtMix.vMain0, v.rmtMix.vMain1, v.rmtMix.vMain2, v.rmtMix.vMain3};
        // A voice that stops mid-frame adds nothing to the rest of the frame.
        for (u32 i = 0; i < AX_FRAME_SAMPLES && v.state == AX_PB_STATE_RUN; ++i) {
            const s32 x = NextLocked(s, v);
            // Volumes scale by x * v >> 15: 0x8000 leaves the sample as it is, 0x4000 halves it.
            left[i] += (s64(x) * v.mix.vL) >> 15;
            right[i] += (s64(x) * v.mix.vR) >> 15;
            if (v.rmtOn) {
                anyRemote = true;
                for (s32 r = 0; r < AX_RMT_CHANNELS; ++r) rmt[r][i] += s32((s64(x) * rmtMain[r]) >> 15);
            }
        }
        // Un-priming makes a later restart fetch afresh from curAddr.
        if (v.state == AX_PB_STATE_STOP) v.primed = false;
    }
    for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
        out[2 * i] = Clamp16(left[i]);
        out[2 * i + 1] = Clamp16(right[i]);
    }
    (void)anyRemote;
    // The remote mix is pushed every frame, silent or not, so the remote ring keeps pace with the
    // frames.
    PushRemoteLocked(rmt);
}

void RenderFrame(s16* out)
{
    AXFrameCallback callback;
    {
        std::lock_guard<std::mutex> g(AxLock());
        InitLocked(Ax());
        callback = Ax().callback;
    }
    // The callback runs without the lock, so it can call the AX functions, each of which takes the
    // non-recursive AxLock itself; its pointer is read under the lock first.
    if (callback) callback();
    std::lock_guard<std::mutex> g(AxLock());
    MixFrameLocked(out);
}

} // namespace ax

using namespace ax;

// Holds AxLock to the end of the enclosing function and sets up the state; VOICE also returns ret
// when the handle does not resolve.
#define LOCKED std::lock_guard<std::mutex> guard(AxLock()); State& s = Ax(); InitLocked(s); (void)s
#define VOICE(ret) LOCKED; Voice* v = VoiceOf(voice); if (!v) return ret

extern "C" {

void AXInit(void) { LOCKED; }

void AXQuit(void)
{
    LOCKED;
    // Voices, callback and remote ring are reset; mode, aux returns and mapped blocks stay.
    for (Voice& v : s.voices) v = Voice{};
    s.callback = nullptr;
    ResetRemoteLocked();
}

AXFrameCallback AXRegisterCallback(AXFrameCallback callback)
{
    LOCKED;
    AXFrameCallback previous = s.callback;
    s.callback = callback;
    return previous;
}

void AXSetMode(u32 mode) { LOCKED; s.mode = mode; }
u32 AXGetMode(void) { LOCKED; return s.mode; }

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext)
{
    LOCKED;
    // Takes the lowest free slot with both volumes at AX_VOLUME_ONE; priority is only stored, and
    // null comes back when every slot is in use.
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
        Voice& v = s.voices[i];
        if (v.acquired) continue;
        v = Voice{};
        v.acquired = true;
        v.priority = priority;
        v.callback = callback;
        v.userContext = userContext;
        v.mix.vL = v.mix.vR = AX_VOLUME_ONE;
        return &s.handles[i];
    }
    return nullptr;
}

void AXFreeVoice(AXVPB* voice) { VOICE(); *v = Voice{}; }
void AXSetVoiceState(AXVPB* voice, u16 state)
{
    VOICE();
    // A restart clears draining but keeps the priming, so a paused voice resumes where it stopped.
    if (state == AX_PB_STATE_RUN && v->state != AX_PB_STATE_RUN) v->draining = false;
    v->state = state;
}
void AXSetVoiceType(AXVPB* voice, u16 type) { VOICE(); v->type = type; }

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr)
{
    VOICE();
    if (!addr) return;
    v->loopFlag = addr->loopFlag;
    v->format = addr->format;
    v->loopAddr = Join(addr->loopAddressHi, addr->loopAddressLo);
    v->endAddr = Join(addr->endAddressHi, addr->endAddressLo);
    v->curAddr = Join(addr->currentAddressHi, addr->currentAddressLo);
    // The next fetch starts afresh at the new address and looks its block up again.
    v->primed = false;
    v->blockPtr = nullptr;
}

void AXSetVoiceLoop(AXVPB* voice, u16 loop) { VOICE(); v->loopFlag = loop; }
void AXSetVoiceLoopAddr(AXVPB* voice, u32 address) { VOICE(); v->loopAddr = address; }
void AXSetVoiceEndAddr(AXVPB* voice, u32 address) { VOICE(); v->endAddr = address; }
void AXSetVoiceCurrentAddr(AXVPB* voice, u32 address) { VOICE(); v->curAddr = address; v->primed = false; }

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm)
{
    VOICE();
    if (!adpcm) return;
    for (int i = 0; i < 8; ++i) {
        v->coef[2 * i] = s16(adpcm->a[i][0]);
        v->coef[2 * i + 1] = s16(adpcm->a[i][1]);
    }
    v->predScale = adpcm->pred_scale;
    v->yn1 = s16(adpcm->yn1);
    v->yn2 = s16(adpcm->yn2);
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop)
{
    VOICE();
    if (!loop) return;
    v->loopPredScale = loop->loop_pred_scale;
    v->loopYn1 = s16(loop->loop_yn1);
    v->loopYn2 = s16(loop->loop_yn2);
}

void AXSetVoiceSrcType(AXVPB* voice, u32 type) { VOICE(); v->srcType = type; }

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src)
{
    VOICE();
    if (!src) return;
    // ratio is 16.16; currentAddressFrac sets the starting position between the two samples.
    v->ratio = Join(src->ratioHi, src->ratioLo);
    v->frac = src->currentAddressFrac;
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio)
{
    VOICE();
    // Kept within 0..4: a larger step would skip most of the data.
    if (!(ratio > 0.0f)) ratio = 0.0f;
    if (ratio > 4.0f) ratio = 4.0f;
    v->ratio = u32(ratio * 65536.0f);
}

void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix) { VOICE(); if (mix) v->mix = *mix; }
void AXSetVoiceRmtOn(AXVPB* voice, u16 on) { VOICE(); v->rmtOn = on; }
void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix) { VOICE(); if (mix) v->rmtMix = *mix; }

u16 AXGetVoiceState(const AXVPB* voice) { VOICE(AX_PB_STATE_STOP); return v->state; }
u32 AXGetVoiceCurrentAddr(const AXVPB* voice) { VOICE(0); return v->curAddr; }
u32 AXGetVoiceEndAddr(const AXVPB* voice) { VOICE(0); return v->endAddr; }
u32 AXGetVoiceLoopAddr(const AXVPB* voice) { VOICE(0); return v->loopAddr; }
u16 AXGetVoiceRmtOn(const AXVPB* voice) { VOICE(0); return v->rmtOn; }
f32 AXGetVoiceSrcRatio(const AXVPB* voice) { VOICE(0.0f); return f32(v->ratio) / 65536.0f; }
void AXGetVoiceMix(const AXVPB* voice, AXPBMIX* mix) { VOICE(); if (mix) *mix = v->mix; }
void AXGetVoiceRmtMix(const AXVPB* voice, AXPBRMTMIX* mix) { VOICE(); if (mix) *mix = v->rmtMix; }

s32 AXGetNbFreeVoices(void)
{
    LOCKED;
    s32 n = 0;
    for (const Voice& v : s.voices) n += v.acquired ? 0 : 1;
    return n;
}

u16 AXGetAuxAReturnVolume(void) { LOCKED; return s.auxReturn[0]; }
u16 AXGetAuxBReturnVolume(void) { LOCKED; return s.auxReturn[1]; }
u16 AXGetAuxCReturnVolume(void) { LOCKED; return s.auxReturn[2]; }
void AXSetAuxAReturnVolume(u16 volume) { LOCKED; s.auxReturn[0] = volume; }
void AXSetAuxBReturnVolume(u16 volume) { LOCKED; s.auxReturn[1] = volume; }
void AXSetAuxCReturnVolume(u16 volume) { LOCKED; s.auxReturn[2] = volume; }

u32 AXHostMapSampleMemory(const void* block, u32 size)
{
    LOCKED;
    // Mapping the same pointer again returns its existing address, whatever size is given.
    if (!block || !size) return 0;
    for (const auto& [start, b] : s.blocks)
        if (b.ptr == block) return start;
    // First gap of the space, 32-byte aligned, from 32 up (0 stays "no address").
    constexpr u32 SPACE = 1u << 30;
    const u32 rounded = (size + 31) & ~31u;
    // First fit in address order: at moves past each block's end rounded to 32. With a block at 32
    // of 40 bytes and another at 256, a 100-byte request rounds to 128, at becomes 96, and the
    // 160-byte gap before 256 takes it at 96.
    u32 at = 32;
    for (const auto& [start, b] : s.blocks) {
        if (start >= at && start - at >= rounded) break;
        const u32 end = (start + b.size + 31) & ~31u;
        if (end > at) at = end;
    }
    // 0 when the request does not fit below 1 << 30.
    if (at >= SPACE || SPACE - at < rounded) return 0;
    s.blocks[at] = Block{(const u8*)block, size};
    return at;
}

void AXHostUnmapSampleMemory(u32 physical)
{
    LOCKED;
    auto it = s.blocks.find(physical);
    if (it == s.blocks.end()) return;
    const u32 end = it->first + it->second.size;
    // Voices lose their cached pointer to the block, and running voices whose current byte address
    // lies inside it are stopped.
    for (Voice& v : s.voices) {
        if (v.blockPtr == it->second.ptr) v.blockPtr = nullptr;
        const u32 at = v.format == AX_PB_FORMAT_PCM16 ? v.curAddr * 2 : v.curAddr >> 1;
        if (v.state == AX_PB_STATE_RUN && at >= physical && at < end) v.state = AX_PB_STATE_STOP;
    }
    s.blocks.erase(it);
}

BOOL AXHostWriteSampleMemory(u32 physical, const void* source, u32 size)
{
    LOCKED;
    if (!source || !size) return 0;
    auto it = s.blocks.upper_bound(physical);
    if (it == s.blocks.begin()) return 0;
    --it;
    // The write must fit in one mapped block; the 64-bit offset keeps offset + size from wrapping.
    const u64 offset = u64(physical) - it->first;
    if (offset + size > it->second.size) return 0;
    // The block is the caller's writable memory; the mixer only keeps it as read-only.
    memcpy(const_cast<u8*>(it->second.ptr) + offset, source, size);
    return 1;
}

} // extern "C"
