// Time base: the host's steady clock scaled to the console's tick rate, or the virtual
// clock that moves only at the end of each frame.
#include "Os.h"
#include "Host.h"
#include "../Host/HostInternal.h"
#include <atomic>
#include <chrono>

namespace {
const auto sStart = std::chrono::steady_clock::now();
// NOTE: the virtual clock starts one frame in, so the first measured frame step is
// one frame and never 0 s (callers divide by it).
std::atomic<u64> sVirtualTicks{OS_TIMER_CLOCK / 60};
std::atomic<u32> sFrames{0};
std::atomic<bool> sFramesDone{false};
}

extern "C" OSTime OSGetTime(void)
{
    if (HostConfig().virtualClock) return (OSTime)sVirtualTicks.load();
    s64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - sStart).count();
    // 60.75 ticks a microsecond: ns * 243 / 4000.
    return (OSTime)(((__int128)ns * 243) / 4000);
}

extern "C" OSTick OSGetTick(void)
{
    return (OSTick)(u64)OSGetTime();
}

u64 HostGetFrameTicks()
{
    return HostConfig().video == HOST_VIDEO_PAL50 ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60;
}

void HostSetTime(u64 ticks)
{
    sVirtualTicks = ticks;
}

void HostEndFrame()
{
    u32 frames = ++sFrames;
    if (HostConfig().virtualClock) {
        // NOTE: runs repeat exactly only when disc reads take a fixed number of frames.
        HostDiscSettle();
        sVirtualTicks += HostGetFrameTicks();
    }
    u32 limit = HostConfig().frames;
    if (limit != 0 && frames >= limit && !sFramesDone.exchange(true)) HostPressPower();
}

u32 HostGetFrameCount()
{
    return sFrames;
}

void HostClockResetForTests()
{
    sVirtualTicks = OS_TIMER_CLOCK / 60;
    sFrames = 0;
    sFramesDone = false;
}
