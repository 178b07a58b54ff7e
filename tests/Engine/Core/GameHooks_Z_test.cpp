// The engine without the game library: start-up, frames and shutdown with no game, and the
// order in which the engine calls a game's hooks.
#include "Core/GameHooks_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Support/ProgramFixture.h"
#include <string>
#include <vector>

namespace {

// Hook names in call order; cleared at the start of the order test.
std::vector<std::string> gHooks;

// The expected order has no "boot" or "start", so the engine steps run in that test call neither
// override.
class SpyRuntime : public ABC_ScriptManager {
public:
    void InterpBoot() override { gHooks.push_back("boot"); }
    void InterpStart() override { gHooks.push_back("start"); }
};

// InterpCommand is expected to report true once this runs.
char SpyGameCommand() { return 1; }

const GameHooks_Z kSpyGame = {
    .GetFlagsFromGame = [] { gHooks.push_back("flags"); gData.m_nFlags = 0x1; },
    .ProgramPreInit = [] { gHooks.push_back("pre-init"); },
    .RegisterGameClasses = [] { gHooks.push_back("classes"); },
    .GameProgramInit = [] {
        gHooks.push_back("program init");
        // The script manager made here is deleted and nulled by GameProgramClose, which the order
        // test checks.
        gData.m_pScriptManager = new SpyRuntime;
        return true;
    },
    .RegisterGameCommands = [] {
        gHooks.push_back("commands");
        gData.m_pConsole->AddCommand("SpyGameCommand", SpyGameCommand, "No Comment");
    },
    .UpdateScriptInput = [](f32) { gHooks.push_back("script input"); },
    .GameProgramClose = [] {
        gHooks.push_back("close");
        delete gData.m_pScriptManager;
        gData.m_pScriptManager = nullptr;
    },
};

} // namespace

// ProgramTest supplies the start-up helpers and the exits record used below.
class GameHooks : public ProgramTest {};

TEST_F(GameHooks, TheEngineRunsWithNoGame)
{
    // A null table and a table without entries are both no game.
    static const GameHooks_Z empty = {};   // the engine keeps the table until TearDown
    // Both cases run the full start, frame, pause and shut cycle.
    const struct { const char* name; const GameHooks_Z* game; } cases[] = {{"null table", nullptr}, {"no entries", &empty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetGameHooks(c.game);
        ASSERT_TRUE(StartProgram());
        // Only the engine's bit is set, so no game flags were taken.
        EXPECT_EQ(gData.m_nFlags, 0x8000u);   // the engine's own bit only
        EXPECT_EQ(gData.m_pScriptManager, nullptr);
        EXPECT_EQ(gData.m_pScriptInputManager, nullptr);
        ASSERT_NE(gData.m_pRenderer, nullptr);
        ASSERT_NE(gData.m_pClassManager, nullptr);
        // The engine registers the World class even without a game.
        EXPECT_GE(gData.m_pClassManager->GetClassIndex(Name_Z("World")), 0);
        for (int i = 0; i < 3; ++i) {
            _CoreMainLoop();
            EXPECT_FALSE(EndFrame());
        }
        ProgramPause();
        ProgramUnPause();
        StreamPause();
        StreamUnPause();
        // No exit was recorded during the cycle.
        EXPECT_TRUE(exits.empty());
        ShutProgram();
        // ShutProgram clears the class manager, so the next case starts the engine again from
        // nothing.
        EXPECT_EQ(gData.m_pClassManager, nullptr);
    }
}

TEST_F(GameHooks, ProgramMainBootsNothingWithoutAGame)
{
    // A virtual clock and three frames end the run after the third frame.
    HostConfig().virtualClock = true;
    HostConfig().frames = 3;
    // Throwing the code unwinds out of ProgramMain so the test can read which exit ended the run.
    HostSetExitHook([](HostExitKind_Z kind, int code) {
        RecordExit(kind, code);
        throw code;
    });
    ASSERT_TRUE(InitProgram(0, nullptr));
    RegisterMainCommands();
    int code = -1;
    try {
        ProgramMain();
    } catch (int c) {
        code = c;
    }
    EXPECT_EQ(code, HOST_EXIT_POWER_OFF);
    EXPECT_EQ(HostGetFrameCount(), 3u);
}

TEST_F(GameHooks, TheEngineCallsEachHookAtItsStep)
{
    gHooks.clear();
    SetGameHooks(&kSpyGame);
    ASSERT_TRUE(InitProgram(0, nullptr));
    EXPECT_EQ(gData.m_nFlags, 0x8001u);   // the game's word, then the engine's bit
    RegisterMainCommands();
    ASSERT_TRUE(ProgramInit());
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("SpyGameCommand"));
    _CoreMainLoop();
    _CoreMainLoop();
    CloseProgram();
    // The order checked here is flags, pre-init, class registration, program init and commands,
    // then one script input per frame, then close.
    EXPECT_EQ(gHooks, (std::vector<std::string>{"flags", "pre-init", "classes", "program init", "commands",
                                                "script input", "script input", "close"}));
    EXPECT_EQ(gData.m_pScriptManager, nullptr);
    EXPECT_TRUE(exits.empty());
}

TEST_F(GameHooks, AGameThatCannotStartStopsStartUp)
{
    static GameHooks_Z failing = {};
    // InitProgram still succeeds because GameProgramInit is only reached through ProgramInit,
    // which then fails.
    failing.GameProgramInit = [] { return false; };
    SetGameHooks(&failing);
    ASSERT_TRUE(InitProgram(0, nullptr));
    EXPECT_FALSE(ProgramInit());
}
