// The host's real clock for one test, moved only by the test and by the sleeps made on it:
// pacing (retraces, frames) is checked without the wall clock, so a loaded machine cannot
// make it fail. A sleep that has to wait wakes late by the lateness set, as sleeps do on a
// loaded machine. Install it after anything that resets the host (HostResetForTests puts
// the steady clock back).
#pragma once
#include "Host.h"
#include <atomic>

class FakeClock {
public:
    FakeClock()
    {
        sNow = 0;
        sLateness = 0;
        sSleeps = 0;
        HostSetClock(Now, SleepUntil);
    }
    ~FakeClock() { HostSetClock(nullptr, nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    static s64 Now() { return sNow; }
    static int Sleeps() { return sSleeps; }
    void Advance(s64 ns) { sNow += ns; }                  // work that takes ns
    void SetLateness(s64 ns) { sLateness = ns; }

private:
    static void SleepUntil(s64 ns)
    {
        ++sSleeps;
        if (ns > sNow) sNow = ns + sLateness;
    }
    static inline std::atomic<s64> sNow{0};
    static inline std::atomic<s64> sLateness{0};
    static inline std::atomic<int> sSleeps{0};
};
