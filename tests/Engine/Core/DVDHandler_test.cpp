/*
 * Tests DVDHandler::ReadProtected, which reads a disc file backed by a host directory and waits
 * out drive conditions queued with HostDiscQueueCondition. The DVDHandlerErrors fixture runs under
 * a virtual clock and installs Report and Resolve as the handler's callbacks. These record which
 * error index was shown, when, and in what HOME menu state. The tests check when the busy screen
 * appears, which reset and power callbacks remain installed afterwards, and how an open HOME menu
 * and the input platform affect the waits. They also check the busy timer that CheckBusyState
 * keeps. TearDown clears conditions, callbacks and the timer so that nothing carries into later
 * tests.
 */
#include "Core/DVDHandler.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "Os.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(DVDHandler, ReadProtectedWaitsForTheBytes)
{
    TempDisc disc;
    disc.Put("R.BIN", std::string(40, 'r'));
    DVDInit();
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("/R.BIN", &info));
    // Aligned to 32 bytes for the DVD transfer.
    alignas(32) char buffer[64];
    memset(buffer, 'x', sizeof(buffer));
    // Reading 64 bytes of a 40-byte file succeeds; the bytes past the file's end come back as
    // zeros.
    EXPECT_TRUE(DVDHandler::ReadProtected(&info, buffer, 64, 0));
    EXPECT_EQ(std::string(buffer, 40), std::string(40, 'r'));
    EXPECT_EQ(std::string(buffer + 40, 24), std::string(24, '\0'));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);

    testing::internal::CaptureStderr();
    // Asking for 96 bytes fails and writes a message to stderr.
    EXPECT_FALSE(DVDHandler::ReadProtected(&info, buffer, 96, 0));   // past the file's end
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());

    // A file removed after opening: the transfer fails and says so through its block.
    std::filesystem::remove(disc.Disc() / "R.BIN");
    // The open info block records the failure as a fatal state.
    EXPECT_FALSE(DVDHandler::ReadProtected(&info, buffer, 32, 0));
    EXPECT_EQ(DVDGetFileInfoStatus(&info), DVD_STATE_FATAL_ERROR);
    DVDClose(&info);
}

// The error screens of the drive conditions, under the virtual clock (every poll of a
// held drive moves it on by 1 ms). Callbacks record what they are given.
class DVDHandlerErrors : public ::testing::Test {
protected:
    struct Shown {
        s32 index;
        f64 seconds;        // time base when shown
        s32 menuState;      // the HOME menu's state at that moment
    };
    // Static because the handler takes plain function pointers with no instance to call back into.
    static inline std::vector<Shown> reports;
    static inline std::vector<s32> resolutions;
    static inline bool clearOnReport = false;

    static void Report(DVDHandler::DVDERR err)
    {
        reports.push_back({(s32)err, (f64)OSGetTime() / OS_TIMER_CLOCK,
                           gData.m_pHomeButtonManager ? gData.m_pHomeButtonManager->m_nMenuState : -1});
        // Lets a condition that would otherwise hold forever end once its screen has been shown.
        if (clearOnReport) HostDiscClearConditions();
    }
    static void Resolve(DVDHandler::DVDERR err) { resolutions.push_back((s32)err); }

    void SetUp() override
    {
        HostResetForTests();
        // With the virtual clock, time only moves as the handler polls, so the seconds recorded
        // are exact.
        HostConfig().virtualClock = true;
        reports.clear();
        resolutions.clear();
        clearOnReport = false;
        DVDHandler::m_errReportCb = Report;
        DVDHandler::m_errResolutionCb = Resolve;
        // 64 bytes, so Read's full-buffer check holds on every successful read.
        disc.Put("R.BIN", std::string(64, 'r'));
        DVDInit();
        ASSERT_TRUE(DVDOpen("/R.BIN", &info));
    }
    void TearDown() override
    {
        HostDiscClearConditions();
        DVDClose(&info);
        DVDHandler::m_errReportCb = nullptr;
        DVDHandler::m_errResolutionCb = nullptr;
        DVDHandler::ClearBusyTimer();
        OSSetResetCallback(nullptr);
        OSSetPowerCallback(nullptr);
        HostResetForTests();
    }
    bool Read()
    {
        alignas(32) char buffer[64] = {};
        bool ok = DVDHandler::ReadProtected(&info, buffer, 64, 0);
        if (ok) {
            EXPECT_EQ(std::string(buffer, 64), std::string(64, 'r'));
        }
        return ok;
    }
    static f64 Now() { return (f64)OSGetTime() / OS_TIMER_CLOCK; }

    TempDisc disc;
    DVDFileInfo info;
};

TEST_F(DVDHandlerErrors, ABusyDriveShowsIndexFourOnlyAfterTwoSeconds)
{
    const f64 start = Now();
    // A 2.5 s busy period shows index four only after 2 s, with the first report between 2.0 and
    // 2.1 s; it is resolved once when the period ends.
    HostDiscQueueCondition(DVD_STATE_BUSY, 2.5f);
    EXPECT_TRUE(Read());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].index, DVDHandler::DVDERR_BUSY);
    EXPECT_GT(reports[0].seconds - start, 2.0);
    EXPECT_LT(reports[0].seconds - start, 2.1);
    for (const Shown& s : reports) EXPECT_EQ(s.index, DVDHandler::DVDERR_BUSY);
    EXPECT_EQ(resolutions, std::vector<s32>{DVDHandler::DVDERR_BUSY});

    // A shorter busy period shows nothing.
    reports.clear();
    resolutions.clear();
    // At 1.5 s the limit is never reached, so there is neither a report nor a resolution.
    HostDiscQueueCondition(DVD_STATE_BUSY, 1.5f);
    EXPECT_TRUE(Read());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(resolutions.empty());
}

TEST_F(DVDHandlerErrors, DiscConditionsShowTheirScreenUntilTheyEnd)
{
    const struct { s32 state; s32 index; } cases[] = {
        {DVD_STATE_NO_DISK, DVDHandler::DVDERR_NO_DISK},
        {DVD_STATE_WRONG_DISK, DVDHandler::DVDERR_WRONG_DISK},
        {DVD_STATE_RETRY, DVDHandler::DVDERR_RETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        reports.clear();
        resolutions.clear();
        // Each case starts from RestartGameCallback; after a disc condition the handler leaves
        // ReturnToMainMenuCallback and PowerOffCallback installed.
        OSSetResetCallback(RestartGameCallback);
        OSSetPowerCallback(nullptr);
        // The drive's recovery (busy for longer than the limit) keeps the same screen up.
        HostDiscQueueCondition(c.state, 0.2f);
        HostDiscQueueCondition(DVD_STATE_BUSY, 2.5f);
        EXPECT_TRUE(Read());
        ASSERT_FALSE(reports.empty());
        for (const Shown& s : reports) EXPECT_EQ(s.index, c.index);
        EXPECT_EQ(resolutions, std::vector<s32>{c.index});
        EXPECT_EQ(OSSetResetCallback(nullptr), &ReturnToMainMenuCallback);
        EXPECT_EQ(OSSetPowerCallback(nullptr), &PowerOffCallback);
    }
}

class CountingInput : public InputPlatForm_Z {
public:
    void UpdateInput(f32) override { ++updates; }
    void Shut() override { ++shuts; }
    int updates = 0, shuts = 0;
};

TEST_F(DVDHandlerErrors, AnOpenHomeMenuHidesScreensButAFatalErrorClosesIt)
{
    HomeButtonManager_Z home;
    CountingInput input;
    gData.m_pHomeButtonManager = &home;
    gData.m_pInput = &input;

    // A menu state of 1 counts as open: the conditions are waited out without reports or input
    // updates.
    home.m_nMenuState = 1;
    for (s32 state : {DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY}) {
        SCOPED_TRACE(state);
        HostDiscQueueCondition(state, 0.05f);
        EXPECT_TRUE(Read());
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(resolutions.empty());
    EXPECT_EQ(input.updates, 0);   // the open menu owns the remotes

    // A fatal state holds for good; the screen here lets the test end the wait.
    clearOnReport = true;
    OSSetResetCallback(RestartGameCallback);
    // A duration of -1 holds until cleared, which Report does here; by then the menu state is 0
    // and the input has been shut.
    HostDiscQueueCondition(DVD_STATE_FATAL_ERROR, -1.0f);
    EXPECT_FALSE(Read());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].index, DVDHandler::DVDERR_FATAL);
    EXPECT_EQ(reports[0].menuState, 0);
    EXPECT_EQ(resolutions, std::vector<s32>{DVDHandler::DVDERR_FATAL});
    EXPECT_GE(input.shuts, 1);
    EXPECT_EQ(OSSetResetCallback(nullptr), &ContinueGameCallback);
    EXPECT_EQ(OSSetPowerCallback(nullptr), &ContinueGameCallback);

    // With the menu closed, waits keep the remotes read, or hand over to the HOME button.
    input.updates = 0;
    HostDiscQueueCondition(DVD_STATE_BUSY, 0.05f);
    EXPECT_TRUE(Read());
    EXPECT_GT(input.updates, 0);
    input.updates = 0;
    // With m_bSpecialCall set, waits leave the input alone.
    home.m_bSpecialCall = 1;
    HostDiscQueueCondition(DVD_STATE_BUSY, 0.05f);
    EXPECT_TRUE(Read());
    EXPECT_EQ(input.updates, 0);

    gData.m_pHomeButtonManager = nullptr;
    gData.m_pInput = nullptr;
}

TEST_F(DVDHandlerErrors, WithoutAReportCallbackWaitsAreSilent)
{
    // Without callbacks no screen is shown and the reset and power callbacks stay as installed.
    DVDHandler::m_errReportCb = nullptr;
    DVDHandler::m_errResolutionCb = nullptr;   // the game installs both or neither
    OSSetResetCallback(RestartGameCallback);
    OSSetPowerCallback(PowerOffCallback);
    HostDiscQueueCondition(DVD_STATE_NO_DISK, 0.2f);
    HostDiscQueueCondition(DVD_STATE_BUSY, 2.5f);
    EXPECT_TRUE(Read());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(OSSetResetCallback(nullptr), &RestartGameCallback);
    EXPECT_EQ(OSSetPowerCallback(nullptr), &PowerOffCallback);
}

TEST_F(DVDHandlerErrors, CheckBusyStateTimesTheBusyPeriodInWholeMilliseconds)
{
    // CheckBusyState returns -1 while the drive is idle and keeps the busy time at zero.
    EXPECT_EQ(DVDHandler::CheckBusyState(nullptr), -1.0f);     // idle
    EXPECT_EQ(DVDHandler::m_nBusyTime.load(), 0u);
    HostDiscQueueCondition(DVD_STATE_BUSY, 10.0f);
    // The first busy poll records the start time but still returns -1.
    EXPECT_EQ(DVDHandler::CheckBusyState(nullptr), -1.0f);     // the timing starts
    EXPECT_NE(DVDHandler::m_nBusyTime.load(), 0u);
    EXPECT_EQ(DVDHandler::m_lastErr.load(), DVD_STATE_BUSY);
    // Moves the clock 1500 ms and 100 ticks ahead; with the 1 ms that the poll adds, the result
    // lies between 1.501 and 1.503 s and is a whole number of milliseconds.
    HostSetTime((u64)OSGetTime() + OSMillisecondsToTicks(1500) + 100);
    const f32 busy = DVDHandler::CheckBusyState(nullptr);       // this poll adds 1 ms
    EXPECT_GE(busy, 1.501f);
    EXPECT_LE(busy, 1.503f);
    EXPECT_EQ(busy * 1000.0f, (f32)(s32)(busy * 1000.0f + 0.5f));   // whole milliseconds
    HostDiscClearConditions();
    // Once the condition ends, the timer is reset and the last error reads DVD_STATE_END.
    EXPECT_EQ(DVDHandler::CheckBusyState(nullptr), -1.0f);
    EXPECT_EQ(DVDHandler::m_nBusyTime.load(), 0u);
    EXPECT_EQ(DVDHandler::CheckForError(), DVD_STATE_END);
}

} // namespace
