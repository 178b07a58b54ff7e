/*
 * Checks program start-up, shut-down and the frame loop once the game's hooks are installed, all
 * through the shared gData slots. The fixture starts and closes the program, while spy managers
 * replace real ones in their slots and append each call and its step to gCalls, so one vector
 * shows the order of a frame. Console commands registered by the tests append to gMarks, which
 * shows what the boot and start scripts ran and in which frame. Host exits are recorded, or thrown
 * as ExitThrown so that ProgramMain returns to the test instead of ending the process. Tests that
 * swap a slot rely on the fixture to free whatever sits in the slots afterwards.
 */
#include "Support/ProgramFixture.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ActivableManager_Z.h"
#include "Agents/GameManager_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Geometry/ParticlesManager_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "Services/RVLInput_Z.h"
#include "Services/RVLSoundManager_Z.h"
#include "ScriptWriter.h"
#include "Support/TempDisc.h"
#include <string>

namespace {

// One logged call: the name it was logged under and the step it received, or -1 for calls that
// take no step, as Log's default gives.
struct Call {
    std::string what;
    f32 dt;
};
// Appended in call order by every spy, so the order of entries is the order in which the frame
// reached each manager. Tests clear it before they record.
std::vector<Call> gCalls;
void Log(const char* what, f32 dt = -1.0f) { gCalls.push_back({what, dt}); }

// Logs only the three render calls, which take no step, so their entries carry -1.
struct SpyRenderer : RVLRenderer_Z {
    void BeginRender() override { Log("BeginRender"); }
    void Draw() override { Log("Draw"); }
    void EndRender() override { Log("EndRender"); }
};
struct SpyInput : RVLInput_Z {
    void UpdateInput(f32 dt) override { Log("UpdateInput", dt); }
};
struct SpyScriptInput : ScriptInputManager_Z {
    void Update(f32 dt) override { Log("ScriptInput", dt); }
};
struct SpySound : RVLSoundManager_Z {
    void Update(f32 dt) override { Log("Sound", dt); }
};
struct SpyParticles : ParticlesManager_Z {
    // Passes the same name the real particles manager reports, which
    // ProgramInitFillsEverySlotButTheXMPlayer checks through GetName.
    SpyParticles() : ParticlesManager_Z("ParticlesManager") {}
    void Update(f32 dt) override { Log("Particles", dt); }
};
struct SpyConsole : RVLConsole_Z {
    void Update(f32 dt) override { Log("Console", dt); }
};

std::vector<std::string> gMarks;
// Console command that records its first argument. It returns 1 like the other command functions
// in this file.
char SpyMark()
{
    gMarks.push_back(gData.m_pConsole->GetArgText(1));
    return 1;
}

// "MarkAt word": the word and the frame it ran in. "HoldBoot": the script waits (the console's
// wait flag, as "OpenBF" sets it) until the particles' third update after it, a few frames on.
char MarkAtFrame()
{
    // For example, "MarkAt start" run during frame 4 records "start@4".
    gMarks.push_back(std::string(gData.m_pConsole->GetArgText(1)) + "@" + std::to_string(HostGetFrameCount()));
    return 1;
}
// Counts its own updates and clears the console's wait flag on the third. Particles update once
// per frame in the order checked below, so the release comes a fixed number of frames after the
// swap.
struct BootReleasingParticles : ParticlesManager_Z {
    BootReleasingParticles() : ParticlesManager_Z("ParticlesManager") {}
    int updates = 0;
    void Update(f32) override
    {
        // Only the third update clears the flag; any later update changes nothing.
        if (++updates == 3) gData.m_pConsole->DisableFlag(CONSOLE_FLAG_WAIT);
    }
};
// Sets the wait flag first, then swaps in the releasing particles manager. The old manager is
// deleted before its slot is overwritten, so the slot never holds a dangling pointer.
char HoldBootScript()
{
    gData.m_pConsole->EnableFlag(CONSOLE_FLAG_WAIT);
    delete gData.m_pParticlesManager;
    gData.m_pParticlesManager = new BootReleasingParticles;
    return 1;
}

// Carries the host exit code out of the program so the test can inspect it.
struct ExitThrown {
    int code;
};
// Used as the exit hook, it turns every host exit into an exception that unwinds back to the
// test's try block.
void ThrowExit(HostExitKind_Z, int code) { throw ExitThrown{code}; }

} // namespace

// Start-up with the game's hooks: its managers fill their slots and take part in the frame.
class Main_Z : public ProgramTest {
protected:
    // The base fixture must be set up before the hooks are installed; StartProgram then builds the
    // game's managers rather than bare ones.
    void SetUp() override
    {
        ProgramTest::SetUp();
        SetGameHooks(GetMainGameHooks());
    }
};

TEST_F(Main_Z, ProgramInitFillsEverySlotButTheXMPlayer)
{
    ASSERT_TRUE(StartProgram());
    // Start-up sets this exact debug-flag value.
    EXPECT_EQ(gData.m_nDebugFlags, 16u);
    const struct { const char* name; const void* slot; } slots[] = {
        {"console", gData.m_pConsole}, {"renderer", gData.m_pRenderer}, {"class manager", gData.m_pClassManager},
        {"world manager", gData.m_pWorldManager}, {"material manager", gData.m_pMaterialManager},
        {"script manager", gData.m_pScriptManager}, {"language manager", gData.m_pLanguageManager},
        {"col surface cache", gData.m_pColSurfaceCache}, {"col surface datas cache", gData.m_pColSurfaceDatasCache},
        {"points cache", gData.m_pPointsCache}, {"matrix buffer", gData.m_pMatrixBuffer},
        {"activable manager", gData.m_pActivableManager}, {"game manager", gData.m_pGameManager},
        {"animation manager", gData.m_pAnimationManager}, {"effect manager", gData.m_pEffectManager},
        {"system datas", gData.m_pSystemDatas}, {"object banks", gData.m_pObjectBankManager},
        {"input", gData.m_pInput}, {"cursor manager", gData.m_pCursorManager}, {"pack manager", gData.m_pPackManager},
        {"sound manager", gData.m_pSoundManager}, {"lip-sync manager", gData.m_pLipSyncManager},
        {"movie", gData.m_pMovie}, {"script input manager", gData.m_pScriptInputManager},
        {"save manager", gData.m_pSaveManager}, {"particles manager", gData.m_pParticlesManager},
        {"surface cache", gData.m_pSurfaceCache}, {"surface datas cache", gData.m_pSurfaceDatasCache},
        {"particles RVL manager", gData.m_pParticlesRVLManager}, {"texture manager", gData.m_pTextureManager},
        {"aram manager", gData.m_pAramManager}, {"home-button manager", gData.m_pHomeButtonManager},
        {"async manager", gData.m_pAsyncManager},
    };
    // Streaming the name makes a failure report which slot stayed empty.
    for (const auto& s : slots) EXPECT_NE(s.slot, nullptr) << s.name;
    EXPECT_EQ(gData.m_pXMPlayer, nullptr);
    EXPECT_STREQ(gData.m_pParticlesManager->GetName(), "ParticlesManager");
    // A clean start-up records no host exit.
    EXPECT_TRUE(exits.empty());
}

TEST_F(Main_Z, CloseProgramEmptiesEverySlotButLanguagesAndAsyncFiles)
{
    ASSERT_TRUE(StartProgram());
    CloseProgram();
    const struct { const char* name; const void* slot; } slots[] = {
        {"renderer", gData.m_pRenderer}, {"class manager", gData.m_pClassManager},
        {"world manager", gData.m_pWorldManager}, {"material manager", gData.m_pMaterialManager},
        {"script manager", gData.m_pScriptManager}, {"col surface cache", gData.m_pColSurfaceCache},
        {"col surface datas cache", gData.m_pColSurfaceDatasCache}, {"points cache", gData.m_pPointsCache},
        {"matrix buffer", gData.m_pMatrixBuffer}, {"activable manager", gData.m_pActivableManager},
        {"game manager", gData.m_pGameManager}, {"animation manager", gData.m_pAnimationManager},
        {"effect manager", gData.m_pEffectManager}, {"system datas", gData.m_pSystemDatas},
        {"object banks", gData.m_pObjectBankManager}, {"input", gData.m_pInput},
        {"cursor manager", gData.m_pCursorManager}, {"pack manager", gData.m_pPackManager},
        {"sound manager", gData.m_pSoundManager}, {"lip-sync manager", gData.m_pLipSyncManager},
        {"movie", gData.m_pMovie}, {"xm player", gData.m_pXMPlayer},
        {"script input manager", gData.m_pScriptInputManager}, {"save manager", gData.m_pSaveManager},
        {"particles manager", gData.m_pParticlesManager}, {"surface cache", gData.m_pSurfaceCache},
        {"surface datas cache", gData.m_pSurfaceDatasCache}, {"particles RVL manager", gData.m_pParticlesRVLManager},
        {"texture manager", gData.m_pTextureManager}, {"aram manager", gData.m_pAramManager},
        {"home-button manager", gData.m_pHomeButtonManager},
    };
    for (const auto& s : slots) EXPECT_EQ(s.slot, nullptr) << s.name;
    EXPECT_NE(gData.m_pLanguageManager, nullptr);
    EXPECT_NE(gData.m_pAsyncManager, nullptr);
    // The console survives CloseProgram; per the existing note, main deletes it.
    EXPECT_NE(gData.m_pConsole, nullptr);   // main deletes it
}

TEST_F(Main_Z, StartupStopsWhenAManagerCannotBeAllocated)
{
    // Fail the n-th allocation of ProgramInit for every n until start-up gets through:
    // each failure must end start-up with the out-of-memory exit and a message naming it.
    int failures = 0;
    // Each pass fails one more allocation than the last. The loop ends once a start-up succeeds
    // without using up the failure, because n has then passed the number of allocations
    // ProgramInit makes.
    for (long n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        exits.clear();
        // InitProgram runs before the failure is armed, so its console allocation is not counted
        // and n starts at ProgramInit's first allocation.
        ASSERT_TRUE(InitProgram(0, nullptr));
        GetMemManager().SetFailAfter(n);
        testing::internal::CaptureStderr();
        // A container that runs out of memory inside a manager's constructor cannot
        // return: the hook unwinds it as the real exit would end the program.
        HostSetExitHook([](HostExitKind_Z kind, int code) {
            RecordExit(kind, code);
            throw ExitThrown{code};
        });
        bool started = false;
        try {
            started = ProgramInit();
        } catch (const ExitThrown&) {
        }
        // Restoring the recording hook before shut-down keeps later exits from throwing outside
        // the try block.
        HostSetExitHook(RecordExit);
        std::string err = testing::internal::GetCapturedStderr();
        // A fail-after count that has fallen back to 0 means the armed failure was actually
        // reached.
        const bool failureServed = GetMemManager().GetFailAfter() == 0;
        // Disarmed before ShutProgram so that shut-down's own allocations cannot fail.
        GetMemManager().SetFailAfter(0);
        ShutProgram();
        if (started) {
            // Either every allocation was served, or the failing one was tolerated
            // (a manager that works on without an optional buffer says so itself).
            EXPECT_TRUE(exits.empty());
            // Started with the failure unused: every allocation succeeded, so there is nothing
            // left to fail.
            if (!failureServed) break;
            continue;
        }
        ++failures;
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].code, HOST_EXIT_OUT_OF_MEMORY);
        EXPECT_NE(exits[0].code, HOST_EXIT_CONSOLE_FAILURE);
        EXPECT_NE(err.find("FATAL: "), std::string::npos) << err;
        EXPECT_NE(err.find("out of memory"), std::string::npos) << err;
        // The first allocation ProgramInit makes is the class manager's, so its name must appear
        // in the message.
        if (n == 1) {
            EXPECT_NE(err.find("class manager"), std::string::npos) << err;
        }
    }
    // One failure point per manager that start-up creates.
    EXPECT_GE(failures, 30);

    // The console itself: same exit, before anything else exists.
    exits.clear();
    // Armed before InitProgram this time, so the very first allocation, the console's, fails.
    GetMemManager().SetFailAfter(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitProgram(0, nullptr));
    std::string err = testing::internal::GetCapturedStderr();
    GetMemManager().SetFailAfter(0);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].code, HOST_EXIT_OUT_OF_MEMORY);
    EXPECT_NE(err.find("console"), std::string::npos) << err;
    // The console slot stays empty after its allocation fails.
    EXPECT_EQ(gData.m_pConsole, nullptr);
}

TEST_F(Main_Z, FrameCallsRunInOrderWithThePreviousStep)
{
    // For example, the first frame measures 16 ms from the zeroed last time and the second
    // measures 33 - 16 = 17 ms.
    HostConfig().virtualClock = true;   // 16 ms at the first measurement, 33 ms at the second
    ASSERT_TRUE(StartProgram());
    Replace(gData.m_pRenderer, new SpyRenderer);
    Replace(gData.m_pInput, new SpyInput);
    Replace(gData.m_pScriptInputManager, new SpyScriptInput);
    Replace(gData.m_pSoundManager, new SpySound);
    Replace(gData.m_pParticlesManager, new SpyParticles);
    // The console spy needs Init after the swap, because only the slot is replaced and nothing
    // else prepares it.
    Replace(gData.m_pConsole, new SpyConsole);
    gData.m_pConsole->Init();
    // Zeroing the last time makes the first measured step the clock's 16 ms rather than a gap left
    // over from start-up.
    gData.m_nLastTimeMs = 0;

    gCalls.clear();
    _CoreMainLoop();
    EXPECT_FALSE(EndFrame());
    _CoreMainLoop();

    // The updates in a frame see the previous frame's step, which is 1/60 before any frame has
    // run. Only the console sees the step measured in its own frame (0.016, then 0.017).
    const f32 first = 1.0f / 60.0f;
    const Call expected[] = {
        {"BeginRender", -1}, {"UpdateInput", first}, {"ScriptInput", first}, {"Sound", first}, {"Draw", -1},
        {"Particles", first}, {"Console", 0.016f}, {"EndRender", -1},
        {"BeginRender", -1}, {"UpdateInput", 0.016f}, {"ScriptInput", 0.016f}, {"Sound", 0.016f}, {"Draw", -1},
        {"Particles", 0.016f}, {"Console", 0.017f}, {"EndRender", -1},
    };
    ASSERT_EQ(gCalls.size(), std::size(expected));
    for (size_t i = 0; i < gCalls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gCalls[i].what, expected[i].what);
        EXPECT_FLOAT_EQ(gCalls[i].dt, expected[i].dt);
    }
    // The frame's own step, seen by every update of the second frame.
    EXPECT_FLOAT_EQ(gData.m_fDeltaTime, 0.016f);
    // Worked: 33 ms - 16 ms = 17 ms.
    EXPECT_FLOAT_EQ(GetFrameStep(), 0.017f);
}

TEST_F(Main_Z, SetFrameCommandFixesTheStep)
{
    struct Case { std::string line; f32 fixedBefore; f32 fixedAfter; bool help; };
    const Case cases[] = {
        {"SetFrame 1", 0.0f, 1.0f, false},
        {"SetFrame 2", 0.0f, 2.0f, false},
        {"SetFrame 0", 2.0f, 0.0f, false},
        // Anything else is refused with the help text and leaves the step: no frame count of
        // 0 or more, several arguments, or beyond the clock's range.
        {"SetFrame -1", 2.0f, 2.0f, true},
        {"SetFrame -5", 2.0f, 2.0f, true},
        {"SetFrame fast", 2.0f, 2.0f, true},
        {"SetFrame nan", 2.0f, 2.0f, true},
        {"SetFrame inf", 2.0f, 2.0f, true},
        {"SetFrame 1e30", 2.0f, 2.0f, true},
        {"SetFrame", 2.0f, 2.0f, true},
        {"SetFrame 1 2", 2.0f, 2.0f, true},
        {"SetFrame 240000000", 2.0f, 240000000.0f, false},
        {"SetFrame 240000100", 2.0f, 2.0f, true},
        {"SetFrame 5000000000", 2.0f, 2.0f, true},
        {"SetFrame " + std::string(60, '9'), 2.0f, 2.0f, true},
    };
    HostConfig().console = true;
    ASSERT_TRUE(StartProgram());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from its own fixed step, so a refused line must leave exactly that
        // value in place.
        gData.m_fFixedFrame = c.fixedBefore;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(gData.m_pConsole->InterpCommand(c.line.c_str()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(gData.m_fFixedFrame, c.fixedAfter);
        // Both help markers must be present exactly when the line is refused, and both absent when
        // it is accepted.
        EXPECT_EQ(said.find("\tNo Comment") != std::string::npos, c.help) << said;
        EXPECT_EQ(said.find("the step stays") != std::string::npos, c.help) << said;
        // Takes a step with whatever fixed value the case left, so every accepted value also
        // passes through the step computation.
        gData.GetDeltaTime();
    }
    // Cleared so the following commands start from the measured clock.
    gData.m_fFixedFrame = 0.0f;
    // SetFrame 1 then 2: every step is 16 ms, then 33 ms, whatever the clock.
    gData.m_pConsole->InterpCommand("SetFrame 1");
    _CoreMainLoop();
    EXPECT_FLOAT_EQ(GetFrameStep(), 0.016f);
    gData.m_pConsole->InterpCommand("SetFrame 2");
    _CoreMainLoop();
    // The first loop after SetFrame 2 measures 33 ms as the frame step, and the second hands it on
    // as the delta the updates see. The delta check therefore needs both loops.
    _CoreMainLoop();
    EXPECT_FLOAT_EQ(GetFrameStep(), 0.033f);
    EXPECT_FLOAT_EQ(gData.m_fDeltaTime, 0.033f);
}

TEST_F(Main_Z, PauseDoesNotNest)
{
    ASSERT_TRUE(StartProgram());
    auto paused = [] {
        // Seven pause flags: the program's own, two in the script manager, then the activable,
        // material and game managers, and the sound manager's effects.
        return std::vector<int>{gData.m_bPaused, gData.m_pScriptManager->m_bPaused, gData.m_pScriptManager->m_bClockPaused,
                                gData.m_pActivableManager->m_bPaused, gData.m_pMaterialManager->m_bPaused,
                                gData.m_pGameManager->m_bPaused, gData.m_pSoundManager->m_bSfxPaused};
    };
    ProgramPause();
    EXPECT_EQ(paused(), std::vector<int>(7, 1));
    // Pausing twice and then unpausing once clears every flag, so no pause depth is counted.
    ProgramPause();
    ProgramUnPause();
    EXPECT_EQ(paused(), std::vector<int>(7, 0));
    // The frame loop keeps turning while paused.
    ProgramPause();
    _CoreMainLoop();
    EXPECT_FALSE(EndFrame());
    // Running a frame does not clear the pause.
    EXPECT_EQ(gData.m_bPaused, 1);
    ProgramUnPause();
}

TEST_F(Main_Z, ProgramMainBootsThenRunsUntilTheFramesLimit)
{
    HostConfig().virtualClock = true;
    // The frame limit ends ProgramMain with a power-off exit; ThrowExit turns that exit into the
    // exception caught below.
    HostConfig().frames = 5;
    // Runs like a --exec line once the boot scripts are done, so its effect shows in the fixed
    // step afterwards.
    HostConfig().exec = {"SetFrame 2"};
    HostSetExitHook(ThrowExit);
    TempDisc disc;
    ASSERT_TRUE(WriteScript(disc.Disc() / "Boot.tsc", ScriptText({"Mark boot"})));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Script" / "Startup" / "Start.tsc", ScriptText({"Mark start"})));
    ASSERT_TRUE(InitProgram(0, nullptr));
    // Mark is added after the main commands, so the boot scripts can call it when ProgramMain runs
    // them.
    RegisterMainCommands();
    gData.m_pConsole->AddCommand("Mark", SpyMark, "No Comment");
    gMarks.clear();

    int code = -1;
    try {
        ProgramMain();
    } catch (const ExitThrown& e) {
        code = e.code;
    }
    EXPECT_EQ(code, HOST_EXIT_POWER_OFF);
    EXPECT_EQ(HostGetFrameCount(), 5u);
    EXPECT_EQ(gMarks, (std::vector<std::string>{"boot", "start"}));
    // The --exec line ran after the boot scripts, before the first frame.
    EXPECT_FLOAT_EQ(gData.m_fFixedFrame, 2.0f);
    // A fixed step of 2 gives 33 ms per frame, the same value SetFrameCommandFixesTheStep shows.
    EXPECT_FLOAT_EQ(GetFrameStep(), 0.033f);
    // The frame limit ends through a power-off reset request.
    EXPECT_EQ(GetResetRequest(), (u32)RESET_REQUEST_POWER_OFF);
}

// A boot script that waits (for its big file) keeps the start script back until it has ended:
// the start script does not overtake it, and the --exec lines still follow the start script.
TEST_F(Main_Z, TheStartScriptBeginsAfterAWaitingBootScriptHasEnded)
{
    HostConfig().virtualClock = true;
    HostConfig().frames = 8;
    HostConfig().exec = {"MarkAt exec"};
    HostSetExitHook(ThrowExit);
    TempDisc disc;
    // HoldBoot sits between the two marks, so "boot-end" records the frame in which the wait was
    // released.
    ASSERT_TRUE(WriteScript(disc.Disc() / "Boot.tsc", ScriptText({"MarkAt boot", "HoldBoot", "MarkAt boot-end"})));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Script" / "Startup" / "Start.tsc", ScriptText({"MarkAt start"})));
    ASSERT_TRUE(InitProgram(0, nullptr));
    RegisterMainCommands();
    gData.m_pConsole->AddCommand("MarkAt", MarkAtFrame, "No Comment");
    gData.m_pConsole->AddCommand("HoldBoot", HoldBootScript, "No Comment");
    gMarks.clear();

    int code = -1;
    try {
        ProgramMain();
    } catch (const ExitThrown& e) {
        code = e.code;
    }
    EXPECT_EQ(code, HOST_EXIT_POWER_OFF);
    // Released in the third frame, the boot script ends in the fourth; the start script
    // and the --exec line come before the fifth.
    EXPECT_EQ(gMarks, (std::vector<std::string>{"boot@0", "boot-end@3", "start@4", "exec@4"}));
    // No boot script is still running once ProgramMain has ended.
    EXPECT_FALSE(BootScriptRunning());
}
