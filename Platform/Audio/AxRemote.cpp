// The remote-speaker output: each audio frame's remote mix, brought down to 6 kHz, goes into
// a ring the remote service reads from its speaker alarm.
#include "AxInternal.h"
#include <algorithm>

namespace ax {

void ResetRemoteLocked()
{
    State& s = Ax();
    s.rmtRead = 0;
    s.rmtCount = 0;
}

void PushRemoteLocked(const s32 (&rmt)[AX_RMT_CHANNELS][AX_FRAME_SAMPLES])
{
    State& s = Ax();
    // 96 samples at 32 kHz make 18 at 6 kHz: each is the mean of its 16/3 input samples.
    for (s32 i = 0; i < AX_RMT_FRAME_SAMPLES; ++i) {
        const s32 from = i * AX_FRAME_SAMPLES / AX_RMT_FRAME_SAMPLES;
        const s32 to = (i + 1) * AX_FRAME_SAMPLES / AX_RMT_FRAME_SAMPLES;
        if (s.rmtCount == State::RMT_RING) {     // nobody reads: the oldest goes
            s.rmtRead = (s.rmtRead + 1) % State::RMT_RING;
            --s.rmtCount;
        }
        const s32 at = (s.rmtRead + s.rmtCount) % State::RMT_RING;
        for (s32 c = 0; c < AX_RMT_CHANNELS; ++c) {
            s64 sum = 0;
            for (s32 k = from; k < to; ++k) sum += rmt[c][k];
            const s64 v = sum / (to - from);
            s.rmt[c][at] = s16(std::clamp<s64>(v, -32768, 32767));
        }
        ++s.rmtCount;
    }
}

} // namespace ax

using namespace ax;

extern "C" {

s32 AXRmtGetSamplesLeft(void)
{
    std::lock_guard<std::mutex> g(AxLock());
    return Ax().rmtCount;
}

s32 AXRmtGetSamples(s32 chan, s16* buffer, s32 count)
{
    std::lock_guard<std::mutex> g(AxLock());
    State& s = Ax();
    if (chan < 0 || chan >= AX_RMT_CHANNELS || !buffer || count <= 0) return 0;
    const s32 n = std::min(count, s.rmtCount);
    for (s32 i = 0; i < n; ++i) buffer[i] = s.rmt[chan][(s.rmtRead + i) % State::RMT_RING];
    return n;
}

s32 AXRmtAdvancePtr(s32 count)
{
    std::lock_guard<std::mutex> g(AxLock());
    State& s = Ax();
    if (count <= 0) return 0;
    const s32 n = std::min(count, s.rmtCount);
    s.rmtRead = (s.rmtRead + n) % State::RMT_RING;
    s.rmtCount -= n;
    return n;
}

} // extern "C"
