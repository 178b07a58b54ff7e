// The disc and remote error screens: the menu manager's report and resolution callbacks (one
// frame a report, everything put back at the end), a disc error reported by another thread,
// the texts, and the remote watcher's disconnection timer.
#include "Support/LogicTestEnv.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/PaddleManager.h"
#include "Shell/RVLCheckDVDError.h"
#include "Core/AsyncManager_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Os.h"
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <cstring>
#include <thread>

namespace ErrorScreens_testSuite {

// Sound that says what is paused.
class PauseSound : public GameTestSound {
public:
    void PauseMusic() override { musicPaused = true; }
    void UnPauseMusic() override { musicPaused = false; }
    void StreamUpdate() override
    {
        ++wakes;
        if (onWake) onWake(wakes);
    }
    bool musicPaused = false;
    int wakes = 0;
    std::function<void(int)> onWake;     // at each wake-up of the streaming thread
};

// Remote 0 as the watcher reads it: its status, and a plan of statuses the error loop's
// input reads step through (one entry a read; the last one stays).
class PlannedRemote : public InputPlatForm_Z {
public:
    long GetPointerInputId(long player) override { return player == 0 ? 0 : -1; }
    s32 GetDeviceStatus(long device) override { return device == 0 ? status : -1; }
    void UpdateInput(f32) override
    {
        ++reads;
        if (!plan.empty()) {
            status = plan.front();
            if (plan.size() > 1) plan.erase(plan.begin());
        }
    }
    s32 status = INPUT_STATUS_OK;
    std::vector<s32> plan;
    int reads = 0;
};

class ErrorEnv : public LogicTestEnv {
public:
    ErrorEnv()
    {
        delete gData.m_pSoundManager;
        sound = new PauseSound;
        gData.m_pSoundManager = sound;
        savedInput = gData.m_pInput;
        gData.m_pInput = &remote;
        if (!gData.m_pAsyncManager) {
            async = new AsyncManager_Z;
            gData.m_pAsyncManager = async;
        }
        gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        logic = sm->NewAgent(Name_Z("BaseLogicAgent_Z"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logic));
    }
    ~ErrorEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        sm->RemoveAgent(logic);
        gData.m_pInput = savedInput;
        if (async) {
            gData.m_pAsyncManager = nullptr;
            delete async;
        }
    }
    PaddleManager& paddles() { return *static_cast<PaddleManager*>(menu().GetPaddleManager().GetPtr()); }
    // n frames of the watcher with the remote in one status.
    void Watch(s32 status, int n)
    {
        remote.status = status;
        for (int i = 0; i < n; ++i) paddles().Update(FRAME);
    }

    PauseSound* sound = nullptr;
    PlannedRemote remote;
    InputPlatForm_Z* savedInput = nullptr;
    AsyncManager_Z* async = nullptr;
    ABC_AgentHdl logic;
};

int Lines(const char* const* lines)
{
    int n = 0;
    while (lines && n < MenuManager::MAX_LINES && lines[n]) ++n;
    return n;
}

TEST(ErrorScreens, TextsOfTheSixLanguagesAndBlackSlots)
{
    // English fatal error: six lines, the second empty.
    const char* const* fatal = MenuManager::GetDVDErrorLines(1, DVDHandler::DVDERR_FATAL);
    ASSERT_EQ(Lines(fatal), 6);
    EXPECT_STREQ(fatal[0], "An error has occurred.");
    EXPECT_STREQ(fatal[1], "");
    EXPECT_STREQ(fatal[5], "the Wii Operations Manual for details.");
    EXPECT_STREQ(MenuManager::GetPADErrorLines(1, PaddleManager::PADERR_LOST)[0], "Communications with the Wii Remote");
    // Latin-1, as the system font reads it.
    EXPECT_STREQ(MenuManager::GetDVDErrorLines(2, DVDHandler::DVDERR_NO_DISK)[0], "Veuillez ins\xE9rer le disque");
    for (long language = 1; language <= 6; ++language) {
        for (long err = 0; err < MenuManager::NB_DVD_ERRORS; ++err)
            EXPECT_GT(Lines(MenuManager::GetDVDErrorLines(language, err)), 0) << language << " " << err;
        for (long err = 0; err < MenuManager::NB_PAD_ERRORS; ++err)
            EXPECT_GT(Lines(MenuManager::GetPADErrorLines(language, err)), 0) << language << " " << err;
    }
    for (long language : {0L, 7L, 8L, 9L}) {
        EXPECT_EQ(Lines(MenuManager::GetDVDErrorLines(language, 0)), 0);
        EXPECT_EQ(Lines(MenuManager::GetPADErrorLines(language, 2)), 0);
    }
    EXPECT_EQ(MenuManager::GetDVDErrorLines(10, 0), nullptr);
    EXPECT_EQ(MenuManager::GetPADErrorLines(1, 3), nullptr);
}

TEST(ErrorScreens, ADiscErrorFreezesTheFadeAndTheEndPutsEverythingBack)
{
    ErrorEnv env;
    env.menu().StartFade(0, 0, 2);
    env.Frames(10);
    const f32 alpha = env.menu().GetFadeAlpha();
    ASSERT_GT(alpha, 0.1f);
    ASSERT_LT(alpha, 0.9f);
    const u32 frames = HostGetFrameCount();

    for (int i = 0; i < 5; ++i) MenuManager::DVDError(DVDHandler::DVDERR_NO_DISK);
    EXPECT_EQ(HostGetFrameCount(), frames + 5) << "one frame a report";
    EXPECT_TRUE(env.menu().IsErrorScreenShown());
    EXPECT_EQ(env.menu().GetDVDErrorShown(), 0);
    EXPECT_EQ(env.menu().GetErrorLines(), MenuManager::GetDVDErrorLines(1, 0));
    EXPECT_EQ(env.menu().GetFadeAlpha(), alpha) << "the fade is not drawn meanwhile";
    EXPECT_TRUE(env.sound->m_bSfxPaused);
    EXPECT_TRUE(env.sound->musicPaused);
    EXPECT_FALSE(gData.m_pAsyncManager->IsEnabled());

    MenuManager::DVDErrorEnd(DVDHandler::DVDERR_NO_DISK);
    EXPECT_FALSE(env.menu().IsErrorScreenShown());
    EXPECT_EQ(env.menu().GetErrorLines(), nullptr);
    EXPECT_EQ(env.menu().GetDVDErrorShown(), -1);
    EXPECT_FALSE(env.sound->m_bSfxPaused);
    EXPECT_FALSE(env.sound->musicPaused);
    EXPECT_TRUE(gData.m_pAsyncManager->IsEnabled());
    // The fade resumes from its alpha.
    env.Frame();
    EXPECT_NEAR(env.menu().GetFadeAlpha(), alpha + LogicTestEnv::FRAME, 1e-5f);
}

TEST(ErrorScreens, AnErrorWhileThePictureIsFrozenLeavesItBlackAndFrozen)
{
    ErrorEnv env;
    gData.m_pRenderer->EnableFlag(RENDERER_FLAG_FROZEN);
    MenuManager::DVDError(DVDHandler::DVDERR_RETRY);
    EXPECT_FALSE(gData.m_pRenderer->GetFlags() & RENDERER_FLAG_FROZEN) << "released for the screen";
    MenuManager::DVDErrorEnd(DVDHandler::DVDERR_RETRY);
    EXPECT_TRUE(gData.m_pRenderer->GetFlags() & RENDERER_FLAG_FROZEN);
    gData.m_pRenderer->DisableFlag(RENDERER_FLAG_FROZEN);
}

TEST(ErrorScreens, ADiscErrorOfAnotherThreadIsShownByTheMainThreadUntilItsEnd)
{
    ErrorEnv env;
    const u32 start = HostGetFrameCount();
    std::thread reporter([] { MenuManager::DVDError(DVDHandler::DVDERR_WRONG_DISK); });
    reporter.join();
    EXPECT_EQ(HostGetFrameCount(), start) << "the other thread renders nothing";
    EXPECT_EQ(env.menu().GetDVDErrorPending(), 1);
    EXPECT_FALSE(env.menu().IsErrorScreenShown());

    // The other thread ends the error once the main thread has rendered three frames of it.
    std::atomic<bool> ended{false};
    std::thread drive([&] {
        while (HostGetFrameCount() < start + 3) std::this_thread::yield();
        MenuManager::DVDErrorEnd(DVDHandler::DVDERR_WRONG_DISK);
        ended = true;
    });
    env.menu().GetDVDErrorWatcher()->Update(LogicTestEnv::FRAME);
    drive.join();
    EXPECT_TRUE(ended);
    EXPECT_GE(HostGetFrameCount(), start + 3);
    EXPECT_FALSE(env.menu().IsErrorScreenShown());
    EXPECT_EQ(env.menu().GetDVDErrorShown(), -1);
    EXPECT_EQ(env.menu().GetDVDErrorPending(), -1);
    EXPECT_EQ(env.menu().GetDVDErrorEndPending(), -1);
    EXPECT_FALSE(env.sound->musicPaused);
}

// The streaming thread looks at the drive only when woken: the main thread's frames of its
// error wake it, each wake-up followed by its frame (in which the thread runs), and its end,
// recorded at the third wake-up here, ends them.
TEST(ErrorScreens, TheFramesOfAStreamingThreadsDiscErrorWakeThatThread)
{
    ErrorEnv env;
    std::thread([] { MenuManager::DVDError(DVDHandler::DVDERR_NO_DISK); }).join();
    env.sound->onWake = [](int n) {
        if (n == 3) std::thread([] { MenuManager::DVDErrorEnd(DVDHandler::DVDERR_NO_DISK); }).join();
    };
    const u32 start = HostGetFrameCount();
    env.menu().GetDVDErrorWatcher()->Update(LogicTestEnv::FRAME);
    EXPECT_EQ(env.sound->wakes, 3);
    EXPECT_EQ(HostGetFrameCount(), start + 3);
    EXPECT_FALSE(env.menu().IsErrorScreenShown());
    EXPECT_EQ(env.menu().GetDVDErrorShown(), -1);
    EXPECT_FALSE(env.sound->musicPaused);
    // No error pending: nothing woken, nothing rendered.
    env.menu().GetDVDErrorWatcher()->Update(LogicTestEnv::FRAME);
    EXPECT_EQ(env.sound->wakes, 3);
    EXPECT_EQ(HostGetFrameCount(), start + 3);
}

TEST(ErrorScreens, AnEndRecordedBeforeTheMainThreadSawTheErrorRestoresNothing)
{
    ErrorEnv env;
    env.sound->PauseMusic();    // paused by the game itself
    std::thread t([] {
        MenuManager::DVDError(DVDHandler::DVDERR_RETRY);
        MenuManager::DVDErrorEnd(DVDHandler::DVDERR_RETRY);
    });
    t.join();
    env.menu().GetDVDErrorWatcher()->Update(LogicTestEnv::FRAME);
    EXPECT_TRUE(env.sound->musicPaused);
    EXPECT_EQ(env.menu().GetDVDErrorEndPending(), -1);
}

// The same through the disc handler, whose report gives the reset and power buttons its error
// callbacks: the end hands the game's own back, though the main thread never showed the screen.
TEST(ErrorScreens, AnErrorEndedOnAnotherThreadBeforeItShowedGivesTheButtonsBack)
{
    ErrorEnv env;
    ASSERT_TRUE(DVDHandler::m_errReportCb.load() && DVDHandler::m_errResolutionCb.load());
    OSSetResetCallback(RestartGameCallback);
    OSSetPowerCallback(PowerOffCallback);
    std::thread([] {
        DVDHandler::ShowDVDErr(DVD_STATE_NO_DISK);
        DVDHandler::m_errResolutionCb.load()(DVDHandler::DVDERR_NO_DISK);
    }).join();
    EXPECT_EQ(env.menu().GetDVDErrorEndPending(), DVDHandler::DVDERR_NO_DISK);
    const u32 start = HostGetFrameCount();
    env.menu().GetDVDErrorWatcher()->Update(LogicTestEnv::FRAME);
    EXPECT_EQ(HostGetFrameCount(), start);
    EXPECT_EQ(env.menu().GetDVDErrorEndPending(), -1);
    const OSResetCallback reset = OSSetResetCallback(RestartGameCallback);
    const OSPowerCallback power = OSSetPowerCallback(PowerOffCallback);
    EXPECT_EQ(reset, RestartGameCallback);
    EXPECT_EQ(power, PowerOffCallback);
}

s32 gReported = -1;
void SpyReport(PaddleManager::PADError err)
{
    gReported = err;
    MenuManager::PADError(err);
}

// The watcher's timer, frame by frame at 60 Hz: a loss shows after 2.0 s in a row.
TEST(ErrorScreens, TheRemoteWatcherReportsALossOfTwoSecondsInARow)
{
    const struct Case {
        const char* what;
        std::vector<std::pair<s32, int>> steps;     // status, frames
        s32 shown;                                  // the error on screen after them
    } cases[] = {
        {"off 1.5 s, back", {{INPUT_STATUS_NO_REMOTE, 90}, {INPUT_STATUS_OK, 5}}, -1},
        {"off 2.0 s and a frame", {{INPUT_STATUS_NO_REMOTE, 123}}, 0},
        {"off 1.9 s", {{INPUT_STATUS_NO_REMOTE, 115}}, -1},
        {"twice 1.5 s with a reconnection between",
         {{INPUT_STATUS_NO_REMOTE, 90}, {INPUT_STATUS_OK, 10}, {INPUT_STATUS_NO_REMOTE, 90}}, -1},
        {"unsupported extension", {{INPUT_STATUS_EXTENSION, 1}}, 2},
    };
    for (const Case& c : cases) {
        ErrorEnv env;
        // Once an error shows, the watcher's loop reads the remote until it is back.
        env.remote.plan = {c.steps.back().first, c.steps.back().first, INPUT_STATUS_OK};
        gReported = -1;
        PaddleManager::m_errReportCb = &SpyReport;
        for (const auto& [status, frames] : c.steps) env.Watch(status, frames);
        EXPECT_EQ(gReported, c.shown) << c.what;
        if (c.shown != -1) {
            EXPECT_EQ(env.remote.reads, 3) << c.what << ": the loop reads until the remote is back";
            EXPECT_FALSE(env.menu().IsErrorScreenShown()) << c.what;
            EXPECT_EQ(PaddleManager::m_lastErr, -1) << c.what;
            EXPECT_EQ(env.paddles().GetTimer(), 0.0f) << c.what;
        }
        PaddleManager::m_errReportCb = &MenuManager::PADError;
    }
}

TEST(ErrorScreens, ARemoteErrorPausesTheGameAndTheEndResumesIt)
{
    ErrorEnv env;
    ASSERT_FALSE(gData.m_bPaused);
    MenuManager::PADError(PaddleManager::PADERR_LOST);
    EXPECT_TRUE(gData.m_bPaused);
    EXPECT_TRUE(env.sound->musicPaused);
    EXPECT_EQ(env.menu().GetErrorLines(), MenuManager::GetPADErrorLines(1, 0));
    MenuManager::PADErrorEnd(PaddleManager::PADERR_LOST);
    EXPECT_FALSE(gData.m_bPaused);
    EXPECT_FALSE(env.sound->musicPaused);
    EXPECT_FALSE(env.menu().IsErrorScreenShown());

    // A game paused before stays paused.
    ProgramPause();
    MenuManager::PADError(PaddleManager::PADERR_EXTENSION);
    MenuManager::PADErrorEnd(PaddleManager::PADERR_EXTENSION);
    EXPECT_TRUE(gData.m_bPaused);
    ProgramUnPause();
}

TEST(ErrorScreens, TheRemoteWatcherRestsWithoutALogicAgentNeedingInput)
{
    ErrorEnv env;
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl());
    env.Watch(INPUT_STATUS_EXTENSION, 3);
    EXPECT_EQ(PaddleManager::m_lastErr, -1);
    EXPECT_FALSE(env.menu().IsErrorScreenShown());
}

// The error screens with player 0's cursor shown by the cursor manager and the HOME-button
// menu in place.
class CursorHomeEnv : public ErrorEnv {
public:
    CursorHomeEnv()
    {
        AddPlateLibrary("Cursors", {"HAND"});
        cursors = new CursorManager_Z;
        gData.m_pCursorManager = cursors;
        cursors->Init();
        cursors->AddState(Name_Z("Default"), Name_Z("HAND"), 48.0f, 0);
        cursors->ChangeState(Name_Z("Default"), 0);
        gData.m_pHomeButtonManager = &home;
        home.SetMenuAvailable(1);
    }
    ~CursorHomeEnv()
    {
        gData.m_pHomeButtonManager = nullptr;
        gData.m_pCursorManager = nullptr;
        delete cursors;
    }
    CursorManager_Z* cursors = nullptr;
    HomeButtonManager_Z home;
};

TEST(ErrorScreens, TheEndPutsBackTheCursorTheHomeMenuTheMusicAndThePause)
{
    enum Kind { DISC, REMOTE };
    struct Case { Kind kind; long err; bool cursorHidden; bool paused; };
    const Case cases[] = {
        {DISC, DVDHandler::DVDERR_NO_DISK, false, false}, {DISC, DVDHandler::DVDERR_RETRY, true, false},
        {DISC, DVDHandler::DVDERR_WRONG_DISK, false, true}, {DISC, DVDHandler::DVDERR_FATAL, false, false},
        {REMOTE, PaddleManager::PADERR_LOST, false, false}, {REMOTE, PaddleManager::PADERR_LOST, true, true},
        {REMOTE, PaddleManager::PADERR_EXTENSION, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == DISC ? "disc " : "remote ") << c.err << " cursor hidden "
                                        << c.cursorHidden << " paused " << c.paused);
        CursorHomeEnv env;
        ASSERT_EQ(env.cursors->IsCursorHidden(0), 0) << "the cursor is shown";
        env.cursors->HideCursor(c.cursorHidden ? 1 : 0, 0);
        if (c.paused) ProgramPause();
        for (int i = 0; i < 3; ++i) {
            if (c.kind == DISC) MenuManager::DVDError(DVDHandler::DVDERR(c.err));
            else MenuManager::PADError(PaddleManager::PADError(c.err));
        }
        // Meanwhile: the cursor hidden, the music paused, the game paused; a disc error takes
        // the HOME menu away (the fatal one switches it off), a remote error leaves it.
        EXPECT_TRUE(env.menu().IsErrorScreenShown());
        EXPECT_EQ(env.cursors->IsCursorHidden(0), 1);
        EXPECT_TRUE(env.sound->musicPaused);
        if (c.kind == REMOTE) {
            EXPECT_TRUE(gData.m_bPaused);
        }
        EXPECT_EQ(env.home.IsAvailable(), c.kind == REMOTE ? 1 : 0);
        if (c.kind == DISC) {
            EXPECT_EQ(env.home.IsForbidden(), c.err == DVDHandler::DVDERR_FATAL ? 0 : 1);
        }

        if (c.kind == DISC) MenuManager::DVDErrorEnd(DVDHandler::DVDERR(c.err));
        else MenuManager::PADErrorEnd(PaddleManager::PADError(c.err));
        EXPECT_FALSE(env.menu().IsErrorScreenShown());
        EXPECT_EQ(env.cursors->IsCursorHidden(0), c.cursorHidden ? 1 : 0) << "the cursor as it was";
        EXPECT_EQ(env.home.IsAvailable(), 1);
        EXPECT_EQ(env.home.IsForbidden(), 0);
        EXPECT_FALSE(env.sound->musicPaused);
        EXPECT_EQ(bool(gData.m_bPaused), c.paused) << "the pause as it was";
        if (c.paused) ProgramUnPause();
    }
}

} // namespace ErrorScreens_testSuite
