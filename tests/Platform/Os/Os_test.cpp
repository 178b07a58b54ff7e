/*
 * Exercises the OS layer: its time base on the virtual and host clocks, frame stepping, the power
 * and reset buttons, signals, the exit hook, restart by re-execution, the interrupt and scheduler
 * locks, the memory arenas and the report output. Before each test the fixture resets host state
 * and the globals the callbacks write to. The power and reset callbacks only bump counters, and
 * the exit hook records each exit so that exit calls return to the test.
 */
#include "Os.h"
#include "Host.h"
#include "Support/FakeClock.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bumped by OnPower and OnReset; SetUp sets both back to zero.
int gPower = 0;
int gReset = 0;
void OnPower() { ++gPower; }
void OnReset() { ++gReset; }

struct ExitSeen { HostExitKind_Z kind; int code; };
// One entry per exit the hook sees, in order.
std::vector<ExitSeen> gExits;
void RecordExit(HostExitKind_Z kind, int code) { gExits.push_back({kind, code}); }

class Os : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        gPower = gReset = 0;
        gExits.clear();
    }
    void TearDown() override { HostResetForTests(); }
};

} // namespace

TEST_F(Os, VirtualClockRunsAtTheConsoleTickRateAndWraps)
{
    HostConfig().virtualClock = true;
    EXPECT_EQ(OS_TIMER_CLOCK, 60750000u);
    // Two seconds at 60,750,000 ticks a second is 121,500,000 ticks.
    HostSetTime(2ull * OS_TIMER_CLOCK);
    EXPECT_EQ(OSGetTime(), 121500000);
    EXPECT_EQ(OSGetTick(), 121500000u);
    EXPECT_EQ(OSTicksToMilliseconds(OSGetTick()), 2000u);
    // The 32-bit tick counter wraps; the 64-bit time does not.
    HostSetTime(0x100000005ull);
    EXPECT_EQ(OSGetTick(), 5u);
    EXPECT_EQ(OSGetTime(), 0x100000005ll);
}

TEST_F(Os, EachFrameAdvancesTheVirtualClockByOneFrame)
{
    struct Case { HostVideo_Z video; u64 frameTicks; };
    // At 60 Hz a frame is 60,750,000 / 60 = 1,012,500 ticks; at 50 Hz it is 60,750,000 / 50 =
    // 1,215,000.
    const Case cases[] = {{HOST_VIDEO_NTSC, 1012500}, {HOST_VIDEO_PAL60, 1012500}, {HOST_VIDEO_PAL50, 1215000}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.video);
        // Reset inside the loop, so each case's frame count starts at zero.
        HostResetForTests();
        HostConfig().virtualClock = true;
        HostConfig().video = c.video;
        EXPECT_EQ(HostGetFrameTicks(), c.frameTicks);
        OSTime before = OSGetTime();
        for (int i = 0; i < 3; ++i) HostEndFrame();
        EXPECT_EQ(OSGetTime() - before, (OSTime)(3 * c.frameTicks));
        EXPECT_EQ(HostGetFrameCount(), 3u);
    }
    // The real clock is not moved by frames.
    HostResetForTests();
    OSTime t0 = OSGetTime();
    HostEndFrame();
    // Without the virtual clock, a frame moves time by less than a second of ticks.
    EXPECT_LT(OSGetTime() - t0, (OSTime)OS_TIMER_CLOCK);
}

TEST_F(Os, RealClockFollowsTheHostAtTheConsoleRate)
{
    // The host clock's nanoseconds since start, at 60.75 ticks a microsecond.
    FakeClock clock;
    EXPECT_EQ(OSGetTime(), 0);
    clock.Advance(50000000);
    // 50 ms is 50,000 µs, and 50,000 × 60.75 gives 3,037,500 ticks.
    EXPECT_EQ(OSGetTime(), (OSTime)OSMillisecondsToTicks(50));
    clock.Advance(950000000);
    EXPECT_EQ(OSGetTime(), (OSTime)OS_TIMER_CLOCK);
    EXPECT_EQ(OSTicksToMilliseconds(OSGetTick()), 1000u);
    clock.Advance(3600ll * 1000000000ll);                  // an hour on: no overflow
    // 3601 s × 60,750,000 is about 2.19e11 ticks, which only a 64-bit time holds.
    EXPECT_EQ(OSGetTime(), (OSTime)OS_TIMER_CLOCK * 3601);
    // The virtual clock takes over whatever the host clock says.
    HostConfig().virtualClock = true;
    // 60,750,000 / 60 is 1,012,500 ticks, the length of one 60 Hz frame.
    EXPECT_EQ(OSGetTime(), (OSTime)(OS_TIMER_CLOCK / 60));
}

TEST_F(Os, FramesLimitPressesThePowerButtonOnce)
{
    // With a limit of 3, the third HostEndFrame presses power, and later frames never press it
    // again.
    HostConfig().frames = 3;
    OSSetPowerCallback(OnPower);
    HostEndFrame();
    HostEndFrame();
    EXPECT_EQ(gPower, 0);
    HostEndFrame();
    EXPECT_EQ(gPower, 1);
    HostEndFrame();
    EXPECT_EQ(gPower, 1);
}

TEST_F(Os, ButtonCallbacksAreSwappedAndPowerIsKeptUntilSet)
{
    // Each setter returns the callback it replaces, null the first time.
    EXPECT_EQ(OSSetResetCallback(OnReset), nullptr);
    EXPECT_EQ(OSSetResetCallback(OnReset), OnReset);
    HostPressReset();
    EXPECT_EQ(gReset, 1);

    // A power press with no callback yet is delivered when one is set, once.
    HostPressPower();
    EXPECT_EQ(gPower, 0);
    EXPECT_EQ(OSSetPowerCallback(OnPower), nullptr);
    EXPECT_EQ(gPower, 1);
    EXPECT_EQ(OSSetPowerCallback(OnPower), OnPower);
    EXPECT_EQ(gPower, 1);
    HostPressPower();
    EXPECT_EQ(gPower, 2);
}

TEST_F(Os, SignalsPressThePowerButton)
{
    // Each signal starts from a fresh host state, and the default handlers are put back afterwards
    // so later tests see ordinary signal handling.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        HostResetForTests();
        gPower = 0;
        HostInstallSignals();
        OSSetPowerCallback(OnPower);
        // raise returns only after the handler has run in this thread, so the counter can be
        // checked straight away.
        raise(sig);
        EXPECT_EQ(gPower, 1);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
    }
}

TEST_F(Os, EveryExitGoesThroughTheHook)
{
    struct Case { const char* name; void (*call)(); HostExitKind_Z kind; int code; };
    const Case cases[] = {
        {"OSShutdownSystem", OSShutdownSystem, HOST_EXIT_KIND_EXIT, 0},
        {"OSReturnToMenu", OSReturnToMenu, HOST_EXIT_KIND_EXIT, 3},
        {"OSReturnToDataManager", OSReturnToDataManager, HOST_EXIT_KIND_EXIT, 4},
        {"OSRestart", [] { OSRestart(0); }, HOST_EXIT_KIND_RESTART, 0},
        {"HostExit(21)", [] { HostExit(HOST_EXIT_OUT_OF_MEMORY); }, HOST_EXIT_KIND_EXIT, 21},
    };
    // With the hook set, no call here ends the process; each one records exactly one exit.
    HostSetExitHook(RecordExit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gExits.clear();
        c.call();
        ASSERT_EQ(gExits.size(), 1u);
        EXPECT_EQ(gExits[0].kind, c.kind);
        EXPECT_EQ(gExits[0].code, c.code);
    }
}

TEST_F(Os, RestartReExecutesTheProgramWithItsArguments)
{
    // The child re-executes this test program, asking it only to list this test.
    int out[2];
    // The pipe carries the child's standard output to the parent.
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::string args[] = {"pommet_tests", "--gtest_list_tests", "--gtest_filter=Os.RestartReExecutesTheProgramWithItsArguments"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
        // OSRestart re-executes the program with these arguments; _exit(99) is reached only if it
        // returns.
        HostSetArgs(3, argv);
        OSRestart(0);
        _exit(99);
    }
    // The parent drops its write end, so read sees end of file once the child's image exits.
    close(out[1]);
    std::string listed;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof(buffer))) > 0) listed.append(buffer, (size_t)n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(listed.find("RestartReExecutesTheProgramWithItsArguments"), std::string::npos) << listed;
}

TEST_F(Os, InterruptLockNestsAndExcludesOtherThreads)
{
    BOOL outer = OSDisableInterrupts();
    // The outer disable returns 1 because interrupts were on; the nested one returns 0.
    BOOL inner = OSDisableInterrupts();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);

    // The other thread reads and bumps a counter only under the lock. While this thread
    // holds the lock it must find the other one asleep in OSDisableInterrupts (its task
    // state in /proc), never past it; once let in, it must see the counter as this thread
    // left it.
    std::atomic<pid_t> otherTid{0};
    std::atomic<bool> entered{false};
    int counter = 0;
    int seenByOther = -1;
    std::thread other([&] {
        // The thread id is published before taking the lock, so the main thread can find its /proc
        // stat file.
        otherTid = (pid_t)syscall(SYS_gettid);
        BOOL level = OSDisableInterrupts();
        entered = true;
        seenByOther = counter++;
        OSRestoreInterrupts(level);
    });
    // Returns once the other thread is seen sleeping or has got in. The state letter follows ") "
    // after the name, and rfind finds the last ')' in case the name contains one.
    auto waitUntilBlockedOrIn = [&] {
        while (otherTid == 0) std::this_thread::yield();
        const std::string stat = "/proc/self/task/" + std::to_string(otherTid.load()) + "/stat";
        while (!entered) {
            std::ifstream in(stat);
            std::string line;
            std::getline(in, line);
            const size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') return;
            std::this_thread::yield();
        }
    };
    waitUntilBlockedOrIn();
    EXPECT_FALSE(entered);
    // Written while the lock is held; the other thread must read 2, the last value set before the
    // release.
    counter = 1;
    EXPECT_EQ(OSRestoreInterrupts(inner), 0);   // still off: the inner restore keeps the lock
    waitUntilBlockedOrIn();
    EXPECT_FALSE(entered);
    counter = 2;
    EXPECT_EQ(OSRestoreInterrupts(outer), 0);   // the outermost restore releases it
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(seenByOther, 2);
    EXPECT_EQ(counter, 3);

    // Each call returns the state before it: on, then on, then off.
    EXPECT_EQ(OSEnableInterrupts(), 1);
    EXPECT_EQ(OSDisableInterrupts(), 1);
    EXPECT_EQ(OSEnableInterrupts(), 0);
}

TEST_F(Os, SchedulerLockCountsItsNesting)
{
    // Disable returns the nesting count before it adds one, and enable returns the count before it
    // takes one away.
    EXPECT_EQ(OSDisableScheduler(), 0);
    EXPECT_EQ(OSDisableScheduler(), 1);
    EXPECT_EQ(OSEnableScheduler(), 2);
    EXPECT_EQ(OSEnableScheduler(), 1);
    EXPECT_EQ(OSEnableScheduler(), 0);
    OSYieldThread();
}

TEST_F(Os, ArenasAreAlignedWritableRangesOfTheConfiguredSize)
{
    // Default-constructed config holds the arena sizes the host uses when nothing is configured.
    const HostConfig_Z defaults;
    struct Case { const char* name; u8* lo; u8* hi; u64 size; };
    const Case cases[] = {
        {"MEM1", (u8*)OSGetMEM1ArenaLo(), (u8*)OSGetMEM1ArenaHi(), defaults.mem1Size},
        {"MEM2", (u8*)OSGetMEM2ArenaLo(), (u8*)OSGetMEM2ArenaHi(), defaults.mem2Size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.lo, nullptr);
        // Each arena's low end is 32-byte aligned.
        EXPECT_EQ((uintptr_t)c.lo % 32, 0u);
        EXPECT_EQ((u64)(c.hi - c.lo), c.size);
        // Big enough for the 64-bit engine: well above the console's 24 and 64 MB.
        EXPECT_GE(c.size, 64ull << 20);
        // The first and last bytes must be writable, and the byte after the first reads as zero.
        c.lo[0] = 1;
        c.hi[-1] = 2;
        EXPECT_EQ(c.lo[1], 0);
    }
    EXPECT_NE(cases[0].lo, cases[1].lo);
}

TEST_F(Os, ReportGoesToStandardError)
{
    testing::internal::CaptureStderr();
    OSReport("tick %u\n", 42u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tick 42\n");
}
