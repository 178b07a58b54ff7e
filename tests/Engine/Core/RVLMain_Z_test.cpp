/*
 * Runs the program's start-up, its console commands and its handling of reset, power, menu and
 * signal requests, in ProgramTest's fixture with the game's hooks installed. exits collects the
 * exits the host records, and the ShutSound and ShutInput managers log to gEvents when shut,
 * noting whether the picture was already black, so a test can check the order of shutdown against
 * the exit. Buttons and callbacks only store a request, which EndFrame then carries out; a signal
 * raised during the boot scripts ends the program after the command that raised it.
 */
#include "Support/ProgramFixture.h"
#include "Shell/MainGame_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "ScriptWriter.h"
#include "Support/TempDisc.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/RVLInput_Z.h"
#include "Services/RVLSoundManager_Z.h"
#include "Os.h"
#include "Vi.h"
#include <csignal>
#include <string>

namespace {

// Log of shutdown steps, cleared by each test that reads it.
std::vector<std::string> gEvents;

struct ShutSound : RVLSoundManager_Z {
    // Records whether the picture was already black when sound was shut, which shows the order of
    // shutdown against blackout.
    void Shut() override { gEvents.push_back(HostVIIsBlack() ? "sound shut (black)" : "sound shut"); }
};
struct ShutInput : RVLInput_Z {
    void Shut() override { gEvents.push_back(HostVIIsBlack() ? "input shut (black)" : "input shut"); }
};

int gRan = 0;
// Console command that counts how far the boot script got; returning 1 reports success.
char Ran()
{
    ++gRan;
    return 1;
}
// Raises SIGTERM from inside a command, as a signal arriving mid-script would.
char Terminate()
{
    raise(SIGTERM);
    return 1;
}

} // namespace

// Start-up with the game's hooks (its option word and key).
class RVLMain_Z : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Installed after the base set-up, so every InitProgram in these tests takes the game's
        // option word and key.
        SetGameHooks(GetMainGameHooks());
    }
};

TEST_F(RVLMain_Z, InitProgramTakesTheGameWord)
{
    struct Case { const char* name; bool console; u32 key; u32 flags; };
    // With the console on, the expected flags lose bit 0x80000; the key given to the host is
    // copied into m_pszDataKey.
    const Case cases[] = {
        {"defaults", false, HOST_DEFAULT_DATA_KEY, 0x495981u | 0x8000u},
        {"--console --data-key 0x1234", true, 0x1234, (0x495981u | 0x8000u) & ~0x80000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostConfig().console = c.console;
        HostConfig().dataKey = c.key;
        // Stale flags and a stale path are written first, so the checks show InitProgram
        // overwrites both.
        gData.m_nFlags = 0xFFFFFFFF;
        snprintf(gData.m_szBFPath, sizeof(gData.m_szBFPath), "DATA\\OLD");
        ASSERT_TRUE(InitProgram(0, nullptr));
        EXPECT_EQ(gData.m_nFlags, c.flags);
        EXPECT_STREQ(gData.m_szBFPath, "");
        EXPECT_EQ(gData.m_pszDataKey, c.key);
        ASSERT_NE(gData.m_pConsole, nullptr);
        EXPECT_EQ(GetResetRequest(), (u32)RESET_REQUEST_NONE);
        // Shut between cases, so each InitProgram starts from a shut program.
        ShutProgram();
    }
    EXPECT_TRUE(exits.empty());
}

TEST_F(RVLMain_Z, MainRegistersItsNineCommands)
{
    HostConfig().console = true;   // an unknown command would print a line
    ASSERT_TRUE(InitProgram(0, nullptr));
    RegisterMainCommands();
    const char* lines[] = {"SetFrame 1", "PrintMemBlocs", "InfoBloc", "PrintMemStatus", "PrintSoundStats",
                           "OpenWristStrapBF Strap Pics Strap", "DisplayWristStrapImage Pics Strap",
                           "CloseWristStrapBF", "Exit"};
    // stderr is captured around the nine commands; an "Unknown command" line would show one of
    // them was not registered.
    testing::internal::CaptureStderr();
    for (const char* line : lines) EXPECT_TRUE(gData.m_pConsole->InterpCommand(line)) << line;
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("Unknown command"), std::string::npos) << out;
    // "Exit" switches the console off.
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].kind, HOST_EXIT_KIND_EXIT);
    EXPECT_EQ(exits[0].code, HOST_EXIT_POWER_OFF);
}

TEST_F(RVLMain_Z, ResetDuringTheHomeMenuIsHandedToTheMenu)
{
    ASSERT_TRUE(StartProgram());
    VISetBlack(0);   // the picture is on, as the renderer leaves it after its first frames
    VIFlush();
    // A menu state of 1 makes the reset a menu action: EndFrame hands it to the menu, which blacks
    // out once, clears the request and takes no exit, and the picture stays on.
    gData.m_pHomeButtonManager->m_nMenuState = 1;
    HostPressReset();
    EXPECT_EQ(GetResetRequest(), (u32)RESET_REQUEST_RESET);
    _CoreMainLoop();
    EXPECT_FALSE(EndFrame());
    EXPECT_EQ(HostHBMGetBlackOutCount(), 1u);
    EXPECT_EQ(GetResetRequest(), (u32)RESET_REQUEST_NONE);
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(HostVIIsBlack());

    // With the menu closed the same button reboots, at the end of the frame.
    gData.m_pHomeButtonManager->m_nMenuState = 0;
    // With the menu closed the press is again only stored through _CoreMainLoop; EndFrame takes
    // the restart with the screen black, and the menu's blackout count stays at one.
    HostPressReset();
    _CoreMainLoop();
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(EndFrame());
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].kind, HOST_EXIT_KIND_RESTART);
    EXPECT_TRUE(exits[0].screenBlack);
    EXPECT_EQ(GetResetRequest(), (u32)RESET_REQUEST_NONE);
    EXPECT_EQ(HostHBMGetBlackOutCount(), 1u);
}

TEST_F(RVLMain_Z, RequestsTakeTheirPathAtTheEndOfTheFrame)
{
    struct Case { const char* name; void (*press)(); HostExitKind_Z kind; int code; };
    const Case cases[] = {
        {"power button", HostPressPower, HOST_EXIT_KIND_EXIT, HOST_EXIT_POWER_OFF},
        {"return to menu", ReturnToMainMenuCallback, HOST_EXIT_KIND_EXIT, HOST_EXIT_MENU},
        {"reset button", HostPressReset, HOST_EXIT_KIND_RESTART, 0},
    };
    // Each request starts from a fresh host with the exit hook set again and the logs cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostResetForTests();
        HostSetExitHook(RecordExit);
        exits.clear();
        gEvents.clear();
        ASSERT_TRUE(StartProgram());
        // Replace swaps the live managers for ones whose Shut logs the picture state at that
        // moment.
        Replace(gData.m_pSoundManager, new ShutSound);
        Replace(gData.m_pInput, new ShutInput);
        VISetBlack(0);   // the picture is on before the request
        VIFlush();

        c.press();
        // Only recorded until the frame ends.
        _CoreMainLoop();
        EXPECT_TRUE(exits.empty());
        EXPECT_TRUE(gEvents.empty());
        EXPECT_FALSE(EndFrame());
        // Sound and input shut, the screen black, then the exit.
        EXPECT_EQ(gEvents, (std::vector<std::string>{"sound shut", "input shut"}));
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].kind, c.kind);
        EXPECT_EQ(exits[0].code, c.code);
        EXPECT_TRUE(exits[0].screenBlack);
        ShutProgram();
    }
}

TEST_F(RVLMain_Z, CallbacksOnlyStoreTheRequest)
{
    struct Case { void (*callback)(); u32 request; };
    // Each callback only writes its number into the reset request, 1 restart, 2 power off, 3 menu,
    // 0 continue; no exit happens outside a frame's end.
    const Case cases[] = {{RestartGameCallback, 1}, {PowerOffCallback, 2}, {ReturnToMainMenuCallback, 3}, {ContinueGameCallback, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        c.callback();
        EXPECT_EQ(GetResetRequest(), c.request);
    }
    EXPECT_TRUE(exits.empty());
}

TEST_F(RVLMain_Z, AbsoluteTimeIsTheTickCounterInSeconds)
{
    HostConfig().virtualClock = true;
    // 1.5 times OS_TIMER_CLOCK ticks reads as 1.5 seconds.
    HostSetTime(OS_TIMER_CLOCK * 3 / 2);
    EXPECT_FLOAT_EQ(GetAbsoluteTime(), 1.5f);
    // It wraps with the 32-bit counter.
    HostSetTime(0x100000000ull + OS_TIMER_CLOCK);
    EXPECT_FLOAT_EQ(GetAbsoluteTime(), 1.0f);
}

TEST_F(RVLMain_Z, ASignalIsTakenAfterTheCommandEvenInTheBootScripts)
{
    // A boot script of many lines runs before the first frame ends: the signal cannot wait
    // for EndFrame, it ends the program after the command that was running.
    TempDisc disc;
    // Two Ran lines, then Terminate, then 5000 more Ran lines; gRan stopping at 2 shows no line
    // after the signal ran.
    std::vector<std::string> lines = {"Ran", "Ran", "Terminate"};
    lines.insert(lines.end(), 5000, "Ran");
    ASSERT_TRUE(WriteScript(disc.Disc() / "Boot.tsc", ScriptText(lines)));
    ASSERT_TRUE(StartProgram());
    // Added before InterpBoot, so the boot script finds both commands.
    gData.m_pConsole->AddCommand("Ran", Ran, "No Comment");
    gData.m_pConsole->AddCommand("Terminate", Terminate, "No Comment");
    Replace(gData.m_pSoundManager, new ShutSound);
    Replace(gData.m_pInput, new ShutInput);
    VISetBlack(0);
    VIFlush();
    gEvents.clear();
    gRan = 0;
    // Handlers go in last, once the console and managers are in place; they are set back to the
    // defaults right after the boot run so later tests keep normal signals.
    HostInstallSignals();

    gData.m_pScriptManager->InterpBoot();
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    EXPECT_EQ(gRan, 2);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"sound shut", "input shut"}));
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].kind, HOST_EXIT_KIND_EXIT);
    EXPECT_EQ(exits[0].code, HOST_EXIT_POWER_OFF);
    EXPECT_TRUE(exits[0].screenBlack);
}
