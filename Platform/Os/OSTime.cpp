// Time base: the host's steady clock (or a clock a test installs) scaled to the console's
// tick rate, or the virtual clock that moves only at the end of each frame.
#include "Os.h"
#include "Host.h"
#include "../Host/HostInternal.h"
#include <atomic>
#include <chrono>
#include <thread>

namespace {
const auto sStart = std::chrono::steady_clock::now();
std::atomic<HostClockNow_Z> sClockNow{nullptr};
std::atomic<HostClockSleepUntil_Z> sClockSleepUntil{nullptr};
// NOTE: the virtual clock starts one frame in, so the first measured frame step is
// one frame and never 0 s (callers divide by it).
std::atomic<u64> sVirtualTicks{OS_TIMER_CLOCK / 60};
std::atomic<u32> sFrames{0};
std::atomic<bool> sFramesDone{false};
}

void HostSetClock(HostClockNow_Z now, HostClockSleepUntil_Z sleepUntil)
{
    const bool both = now && sleepUntil;
    sClockSleepUntil = both ? sleepUntil : nullptr;
    sClockNow = both ? now : nullptr;
}

s64 HostClockNow()
{
    if (HostClockNow_Z now = sClockNow.load()) return now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - sStart).count();
}

void HostClockSleepUntil(s64 ns)
{
    if (HostClockSleepUntil_Z sleepUntil = sClockSleepUntil.load()) {
        sleepUntil(ns);
        return;
    }
    std::this_thread::sleep_until(sStart + std::chrono::nanoseconds(ns));
}

extern "C" OSTime OSGetTime(void)
{
    if (HostConfig().virtualClock) return (OSTime)sVirtualTicks.load();
    const s64 ns = HostClockNow();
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
        // The streaming thread's pass of this frame and the reads it queued end before the
        // frame's sound is mixed.
        HostThreadsSettle();
        HostDiscSettle();
        sVirtualTicks += HostGetFrameTicks();
    }
    HostQueueDiscConditions(frames + 1);
    HostAudioEndFrame();
    u32 limit = HostConfig().frames;
    if (limit != 0 && frames >= limit && !sFramesDone.exchange(true)) HostRequestQuit();
}

u32 HostGetFrameCount()
{
    return sFrames;
}

void HostClockResetForTests()
{
    HostSetClock(nullptr, nullptr);
    sVirtualTicks = OS_TIMER_CLOCK / 60;
    sFrames = 0;
    sFramesDone = false;
}
