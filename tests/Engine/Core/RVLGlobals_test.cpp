/*
 * Checks RVLGlobals' starting values and GetDeltaTime, which turns the tick counter into a frame
 * step in seconds and records the time in milliseconds it measured from. The host's virtual clock
 * is switched on so that HostSetTime fixes the count each call reads. HostResetForTests runs
 * before and after, so no clock setting carries into other tests.
 */
#include "Core/RVLGlobals.h"
#include "Host.h"
#include "Os.h"
#include <gtest/gtest.h>

namespace {
// Ticks of the virtual clock for a time in milliseconds (60,750 ticks a millisecond).
u64 Ms(u64 ms) { return ms * 60750; }
}

TEST(RVLGlobals, StartsWithTheDefaultsOfTheStaticObject)
{
    RVLGlobals g;
    EXPECT_EQ(g.m_nScreenWidth, 640u);
    EXPECT_EQ(g.m_nScreenHeight, 480u);
    EXPECT_EQ(g.m_bPaused, 0);
    EXPECT_EQ(g.m_pAramManager, nullptr);
    EXPECT_STREQ(g.m_szDBPath, "");
    EXPECT_STREQ(g.m_szBFPath, "");
    EXPECT_FLOAT_EQ(g.m_fDeltaTime, 1.0f / 60.0f);
}

TEST(RVLGlobals, GetDeltaTimeMeasuresTheFrameStep)
{
    struct Case {
        const char* name;
        f32 fixedFrame;
        u32 lastMs;
        u64 clockTicks;
        f32 step;
        u32 lastMsAfter;
    };
    // Each case sets the fixed frame, the last time and the clock, then checks the step and the
    // new last time. Steps over 0.5 s, negative steps and a wrapped counter give 1/30 s. A fixed
    // frame of 1, 2 or 3 adds 16, 33 or 50 whole milliseconds, whatever the clock says.
    const Case cases[] = {
        {"first measurement after a long boot", 0.0f, 0, Ms(600), 1.0f / 30.0f, 600},
        {"one frame of the clock", 0.0f, 1000, Ms(1016), 0.016f, 1016},
        {"half a second is still a step", 0.0f, 1000, Ms(1500), 0.5f, 1500},
        {"a stall over 0.5 s", 0.0f, 1000, Ms(1600), 1.0f / 30.0f, 1600},
        {"a negative step", 0.0f, 2000, Ms(1990), 1.0f / 30.0f, 1990},
        // The 32-bit tick counter wraps at 70,700 ms: 2^32 ticks.
        {"the counter wrapped", 0.0f, 70690, 0x100000000ull + Ms(5), 1.0f / 30.0f, 5},
        {"SetFrame 1 whatever the clock", 1.0f, 1000, Ms(9999), 0.016f, 1016},
        {"SetFrame 2", 2.0f, 1000, Ms(0), 0.033f, 1033},
        {"SetFrame 3", 3.0f, 1000, Ms(0), 0.05f, 1050},
    };
    HostResetForTests();
    HostConfig().virtualClock = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case, so nothing carries over besides the fields set here.
        RVLGlobals g;
        g.m_fFixedFrame = c.fixedFrame;
        g.m_nLastTimeMs = c.lastMs;
        HostSetTime(c.clockTicks);
        EXPECT_FLOAT_EQ(g.GetDeltaTime(), c.step);
        EXPECT_EQ(g.m_nLastTimeMs, c.lastMsAfter);
    }
    HostResetForTests();
}

TEST(RVLGlobals, SetFrameZeroReturnsToTheClockFromTheSimulatedTime)
{
    HostResetForTests();
    HostConfig().virtualClock = true;
    RVLGlobals g;
    HostSetTime(Ms(100));
    g.m_nLastTimeMs = 100;
    g.m_fFixedFrame = 2.0f;
    // Three fixed steps of 33 ms move the simulated time from 100 to 199 ms, ahead of the clock,
    // which stays at 100 ms.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g.GetDeltaTime(), 0.033f);
    EXPECT_EQ(g.m_nLastTimeMs, 199u);
    // Back to the clock: the real step is measured from the simulated 199 ms.
    g.m_fFixedFrame = 0.0f;
    HostSetTime(Ms(216));
    // The clock's 216 ms minus the simulated 199 ms is 17 ms.
    EXPECT_FLOAT_EQ(g.GetDeltaTime(), 0.017f);
    g.m_fFixedFrame = 2.0f;
    // This fixed step moves the last time to 216 + 33 = 249 ms, so a clock set back to 100 ms
    // gives a negative step.
    g.GetDeltaTime();
    g.m_fFixedFrame = 0.0f;
    HostSetTime(Ms(100));   // behind the simulated clock
    EXPECT_FLOAT_EQ(g.GetDeltaTime(), 1.0f / 30.0f);
    HostResetForTests();
}
