// Movie.cpp: the movie kit's calls over the decoder (MovieDecode.cpp): frame timing on the
// host clock, the copy into the video buffer, and the sound on one AX voice that loops over
// a ring of one second which each decode tops up ahead of the voice.
#include "Movie.h"
#include "Ax.h"
#include "Host.h"
#include "MovieInternal.h"
#include "../Dvd/DiscRoot.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr u32 RING_SAMPLES = movie::SOUND_RATE;            // one second
constexpr u32 LEAD_SAMPLES = movie::SOUND_RATE / 4;        // kept ahead of the voice
constexpr s64 MAX_WAIT_NS = 1000000;                       // one sleep of BinkWait

BINKMEMALLOC gAlloc = nullptr;
BINKMEMFREE gFree = nullptr;

} // namespace

struct MovieStream_Z {
    movie::Decoder* decoder = nullptr;
    s64  frameNs = 0;                   // one frame's time
    s64  startNs = 0;                   // when frame 1 is due
    bool timed = false;                 // startNs set (at the first decode after open or Goto)
    s64  pausedAt = 0;
    s32  decodedFrame = 0;              // the frame the picture holds, 0 none
    // Sound.
    AXVPB* voice = nullptr;
    std::vector<u8> ring;               // big-endian 16-bit samples, as sample memory holds them
    u32  ringAddr = 0;                  // physical byte address of the ring
    u64  written = 0, played = 0;       // samples, since the voice (re)started
    u32  lastIndex = 0;                 // the voice's last position in the ring
    bool running = false;
    s32  volume = 32768;
    std::vector<s16> scratch;
};

namespace {

bool Virtual() { return HostConfig().virtualClock; }

s64 Due(const BINK* m, u32 frame) { return m->stream->startNs + s64(frame - 1) * m->stream->frameNs; }

void ApplyVolume(MovieStream_Z* s)
{
    if (!s->voice) return;
    AXPBMIX mix{};
    mix.vL = mix.vR = u16(std::clamp<s32>(s->volume, 0, 32768) * AX_VOLUME_ONE / 32768);
    AXSetVoiceMix(s->voice, &mix);
}

// Samples the voice has played since it started, from its position in the ring.
void TrackVoice(MovieStream_Z* s)
{
    if (!s->voice || !s->running) return;
    const u32 index = (AXGetVoiceCurrentAddr(s->voice) - s->ringAddr / 2) % RING_SAMPLES;
    const u32 step = (index + RING_SAMPLES - s->lastIndex) % RING_SAMPLES;
    // What the voice has played is silenced behind it: should the mixer ever run past the
    // sound written (a frame slower than the lead), it plays silence, not the old sound again.
    for (u32 i = 0; i < step; ++i) {
        const u32 at = (s->lastIndex + i) % RING_SAMPLES * 2;
        s->ring[at] = s->ring[at + 1] = 0;
    }
    s->played += step;
    s->lastIndex = index;
    // Behind: the voice has run past the sound written (a long stall). Go on from where it is.
    if (s->played > s->written) s->written = s->played;
}

// Keeps LEAD_SAMPLES of sound (silence once the movie's sound has ended) ahead of the voice.
void FeedVoice(MovieStream_Z* s)
{
    if (!s->voice) return;
    TrackVoice(s);
    const u64 ahead = s->written - s->played;
    if (ahead >= LEAD_SAMPLES) return;
    const u32 want = u32(LEAD_SAMPLES - ahead);
    s->scratch.clear();
    s->decoder->TakeSound(want, s->scratch);
    s->scratch.resize(want, 0);
    for (u32 i = 0; i < want; ++i) {
        const u32 at = u32((s->written + i) % RING_SAMPLES) * 2;
        const u16 v = u16(s->scratch[i]);
        s->ring[at] = u8(v >> 8);
        s->ring[at + 1] = u8(v);
    }
    s->written += want;
}

void StopVoice(MovieStream_Z* s)
{
    if (s->voice) AXSetVoiceState(s->voice, AX_PB_STATE_STOP);
    s->running = false;
}

// The voice from the start of a silent ring; it runs once FeedVoice has filled it.
void ResetVoice(MovieStream_Z* s)
{
    if (!s->voice) return;
    StopVoice(s);
    std::fill(s->ring.begin(), s->ring.end(), 0);
    s->written = s->played = 0;
    s->lastIndex = 0;
    AXPBADDR addr{};
    const u32 first = s->ringAddr / 2, last = first + RING_SAMPLES - 1;
    addr.loopFlag = 1;
    addr.format = AX_PB_FORMAT_PCM16;
    addr.loopAddressHi = u16(first >> 16), addr.loopAddressLo = u16(first);
    addr.endAddressHi = u16(last >> 16), addr.endAddressLo = u16(last);
    addr.currentAddressHi = u16(first >> 16), addr.currentAddressLo = u16(first);
    AXSetVoiceAddr(s->voice, &addr);
}

void StartVoice(BINK* m)
{
    MovieStream_Z* s = m->stream;
    if (!s->voice || s->running || m->Paused) return;
    FeedVoice(s);
    AXSetVoiceState(s->voice, AX_PB_STATE_RUN);
    s->running = true;
}

} // namespace

extern "C" {

void* BinkOpenAX(u32) { return nullptr; }
s32 BinkSetSoundSystem(BINKSNDOPEN, RADARAMALLOC, RADARAMFREE) { return 1; }
void BinkSetMemory(BINKMEMALLOC alloc, BINKMEMFREE free)
{
    gAlloc = alloc;
    gFree = free;
}

HBINK BinkOpen(const char* path, u32)
{
    if (!path || !*path) return nullptr;
    const std::string root = discroot::DiscRoot();
    std::string hostPath;
    if (root.empty() || discroot::Resolve(root, path, false, hostPath, "BinkOpen") != discroot::Lookup::Found) {
        std::fprintf(stderr, "BinkOpen : %s: no such movie\n", path);
        return nullptr;
    }
    const int fd = discroot::OpenReadWithin(root, hostPath, "BinkOpen");
    if (fd < 0) {
        std::fprintf(stderr, "BinkOpen : %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    movie::Decoder* decoder = movie::OpenDecoder(fd, path);
    if (!decoder) return nullptr;
    const movie::Info& info = decoder->GetInfo();
    BINK* m = new (std::nothrow) BINK{};
    MovieStream_Z* s = new (std::nothrow) MovieStream_Z{};
    if (!m || !s) {
        delete m;
        delete s;
        delete decoder;
        return nullptr;
    }
    m->Width = info.width;
    m->Height = info.height;
    m->Frames = info.frames;
    m->FrameNum = 1;
    m->FrameRateNum = info.rateNum;
    m->FrameRateDiv = info.rateDiv;
    m->stream = s;
    s->decoder = decoder;
    s->frameNs = s64(1000000000.0 * info.rateDiv / info.rateNum + 0.5);
    if (info.hasSound) {
        s->ring.assign(size_t(RING_SAMPLES) * 2, 0);
        s->ringAddr = AXHostMapSampleMemory(s->ring.data(), u32(s->ring.size()));
        s->voice = s->ringAddr ? AXAcquireVoice(AX_PRIORITY_NODROP, nullptr, 0) : nullptr;
        if (!s->voice) {
            std::fprintf(stderr, "BinkOpen : %s: no voice free; the movie plays without sound\n", path);
            if (s->ringAddr) AXHostUnmapSampleMemory(s->ringAddr);
            s->ringAddr = 0;
        } else {
            AXSetVoiceType(s->voice, AX_PB_TYPE_STREAM);
            AXSetVoiceSrcType(s->voice, AX_SRC_TYPE_NONE);
            AXSetVoiceSrcRatio(s->voice, 1.0f);
            ResetVoice(s);
            ApplyVolume(s);
        }
    }
    return m;
}

void BinkClose(HBINK m)
{
    if (!m) return;
    MovieStream_Z* s = m->stream;
    if (s->voice) AXFreeVoice(s->voice);
    if (s->ringAddr) AXHostUnmapSampleMemory(s->ringAddr);
    delete s->decoder;
    delete s;
    delete m;
}

s32 BinkDoFrame(HBINK m)
{
    if (!m) return -1;
    MovieStream_Z* s = m->stream;
    if (s->decodedFrame != s32(m->FrameNum)) {
        if (!s->decoder->Decode(m->FrameNum)) return -1;
        s->decodedFrame = s32(m->FrameNum);
    }
    if (!s->timed) {
        s->startNs = HostClockNow() - s64(m->FrameNum - 1) * s->frameNs;
        s->timed = true;
        if (m->Paused) s->pausedAt = HostClockNow();
    }
    StartVoice(m);
    if (s->running) FeedVoice(s);
    return 0;
}

s32 BinkShouldSkip(HBINK m)
{
    if (!m || Virtual() || m->Paused || !m->stream->timed || m->FrameNum >= m->Frames) return 0;
    return HostClockNow() >= Due(m, m->FrameNum + 1) ? 1 : 0;
}

void BinkNextFrame(HBINK m)
{
    if (m && m->FrameNum < m->Frames) ++m->FrameNum;
}

s32 BinkWait(HBINK m)
{
    if (!m || Virtual() || m->Paused || !m->stream->timed || m->FrameNum >= m->Frames) return 0;
    const s64 due = Due(m, m->FrameNum + 1), now = HostClockNow();
    if (now >= due) return 0;
    HostClockSleepUntil(std::min(due, now + MAX_WAIT_NS));
    if (m->stream->running) FeedVoice(m->stream);
    return 1;
}

s32 BinkCopyToBuffer(HBINK m, void* dest, s32 destPitch, u32 destHeight, u32 x, u32 y, u32)
{
    if (!m || !dest || destPitch < 2 || !m->stream->decoder->HasPicture()) return -1;
    const movie::Decoder& d = *m->stream->decoder;
    const u32 columns = u32(destPitch) / 2;
    x &= ~1u;
    if (x >= columns || y >= destHeight) return -1;
    const u32 width = std::min((m->Width + 1u) & ~1u, columns - x);
    const u32 rows = std::min(m->Height, destHeight - y);
    u8* out = static_cast<u8*>(dest);
    const u8* in = d.Picture().data();
    for (u32 r = 0; r < rows; ++r)
        std::memcpy(out + size_t(y + r) * u32(destPitch) + size_t(x) * 2, in + size_t(r) * d.PicturePitch(), size_t(width) * 2);
    return 0;
}

u32 BinkGetKeyFrame(HBINK m, u32 frame, s32)
{
    if (!m) return 0;
    return m->stream->decoder->KeyFrameAtOrBefore(frame);
}

void BinkGoto(HBINK m, u32 frame, s32)
{
    if (!m) return;
    MovieStream_Z* s = m->stream;
    m->FrameNum = std::clamp<u32>(frame, 1, m->Frames);
    s->decodedFrame = 0;
    s->timed = false;
    ResetVoice(s);
    s->decoder->RestartSound(m->FrameNum);
}

s32 BinkPause(HBINK m, s32 pause)
{
    if (!m) return 0;
    MovieStream_Z* s = m->stream;
    const u32 want = pause ? 1u : 0u;
    if (want == m->Paused) return s32(m->Paused);
    m->Paused = want;
    if (want) {
        s->pausedAt = HostClockNow();
        TrackVoice(s);
        StopVoice(s);
    } else {
        if (s->timed) s->startNs += HostClockNow() - s->pausedAt;
        if (s->voice && s->written > 0) {
            AXSetVoiceState(s->voice, AX_PB_STATE_RUN);
            s->running = true;
        }
    }
    return s32(m->Paused);
}

void BinkSetVolume(HBINK m, u32 track, s32 volume)
{
    if (!m || track != 0) return;
    m->stream->volume = std::clamp<s32>(volume, 0, 32768);
    ApplyVolume(m->stream);
}

} // extern "C"

u64 BinkHostSoundWritten(HBINK m) { return m ? m->stream->written : 0; }

u16 BinkHostVoiceVolume(HBINK m)
{
    if (!m || !m->stream->voice) return 0;
    AXPBMIX mix{};
    AXGetVoiceMix(m->stream->voice, &mix);
    return mix.vL;
}

void BinkGetMemoryHooks(BINKMEMALLOC* alloc, BINKMEMFREE* free)
{
    if (alloc) *alloc = gAlloc;
    if (free) *free = gFree;
}
