/*
 * Tests for ConsoleInterp_Z, which runs script files line by line as console commands through the
 * console's InterpFile. The Mark command records its first argument, so each test compares the
 * marks against the lines it expects to run. Pause sets the console's wait flag; a waiting script
 * resumes only after the flag is cleared and the activable manager installed in gData updates.
 * SouRCe opens a nested script, which runs inside the current line unless it waits. The tests also
 * cover the scrambled .csc form, the line-length and depth limits, the refusal of a script already
 * open, empty files, abort, and the interpreter surviving a collection.
 */
#include "Core/ConsoleInterp_Z.h"
#include "Core/ActivableManager_Z.h"
#include "Support/TestEngine.h"
#include "ScriptWriter.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gMarks;
char Mark()
{
    // Argument 1 is the first word after the command name.
    gMarks.push_back(gData.m_pConsole->GetArgText(1));
    return 1;
}

class ConsoleInterpTest : public ::testing::Test {
protected:
    // The activable manager is installed in gData so that its updates can resume a waiting script.
    // gMarks is global, so it is cleared for each test.
    ConsoleInterpTest()
    {
        savedKey = gData.m_pszDataKey;
        gData.m_pActivableManager = &activables;
        console.AddCommand("SouRCe", CmdSource, "No Comment");
        console.AddCommand("Pause", CmdPause, "No Comment");
        console.AddCommand("Mark", Mark, "No Comment");
        gMarks.clear();
    }
    // The global pointer and the data key are restored, so later tests do not see this fixture's
    // state.
    ~ConsoleInterpTest() override
    {
        gData.m_pActivableManager = nullptr;
        gData.m_pszDataKey = savedKey;
    }
    ConsoleInterp_Z* Interp() { return console.m_pInterp; }
    // Clearing the wait flag alone does not run the next line; the script goes on at the following
    // update.
    void Resume()
    {
        console.DisableFlag(CONSOLE_FLAG_WAIT);
        activables.Update(1.0f / 60.0f);
    }
    bool Said(const std::string& part) const { return env.Said(part); }

    // Members are initialised in declaration order, so env must come before the reference into its
    // console.
    TestEngine<> env;   // its console keeps every message
    CaptureConsole& console = env.console;
    TempDisc disc;
    ActivableManager_Z activables;
    u32 savedKey = 0;
};

} // namespace

TEST_F(ConsoleInterpTest, LineEndsCommentsBlocksAndPause)
{
    // A line starting with one slash, even after a space, is skipped like a "//" line.
    const std::string script =
        "Mark 1\r\n"                    // CR LF
        "Mark 2\n"                      // LF
        "Mark 3\r"                      // CR
        "\r\n\n\r\n"                    // blank lines
        "// Mark no\n"
        "/Mark no\n"
        " /Mark no\r\n"
        "/*\n"                          // exactly "/*": two levels
        "Mark no\n"
        "*/\n"                          // exactly "*/": every level closed
        "Mark 4\n"
        "/* opens one */\n"             // begins with "/*": only a line beginning with "*/" closes it
        "Mark no\n"
        "/* nested\n"
        "*/ closes the inner\n"
        "Mark no\n"
        "*/ closes the outer\n"
        "Mark 5\r\n"
        "Pause\r\n"
        "Mark 6\n"
        "Mark 7";                       // no line end at all
    ASSERT_TRUE(WriteScript(disc.Disc() / "Mixed.tsc", script));
    console.InterpFile("Mixed.tsc");
    EXPECT_EQ(gMarks, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(Said("> Mark 1"));              // each command is echoed
    ASSERT_NE(Interp(), nullptr);
    EXPECT_EQ(Interp()->GetNbScripts(), 1);
    EXPECT_TRUE(Interp()->IsActive());
    // While the wait flag is set, an update runs nothing.
    activables.Update(1.0f / 60.0f);            // still waiting
    EXPECT_EQ(gMarks.size(), 5u);
    Resume();
    EXPECT_EQ(gMarks, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Interp()->GetNbScripts(), 0);
    EXPECT_FALSE(Interp()->IsActive());
}

TEST_F(ConsoleInterpTest, NestedScriptsRunInsideFirstWhenWaiting)
{
    ASSERT_TRUE(WriteScript(disc.Disc() / "Outer.tsc", ScriptText({"Mark o1", "SouRCe Sub\\Inner.tsc", "Mark o2"})));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Sub" / "Inner.tsc", ScriptText({"Mark i1", "Pause", "Mark i2"}, "\n")));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Plain.tsc", ScriptText({"Mark p1", "SouRCe Sub\\Last.tsc", "Mark p2"})));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Sub" / "Last.tsc", ScriptText({"Mark l1"})));

    console.InterpFile("Outer.tsc");
    // The inner script paused after i1, so o2 has not run and both scripts are open.
    EXPECT_EQ(gMarks, (std::vector<std::string>{"o1", "i1"}));
    EXPECT_EQ(Interp()->GetNbScripts(), 2);
    Resume();                                   // the inner script goes on first, and ends
    EXPECT_EQ(gMarks, (std::vector<std::string>{"o1", "i1", "i2"}));
    EXPECT_EQ(Interp()->GetNbScripts(), 1);
    activables.Update(1.0f / 60.0f);            // then the outer one, at the next update
    EXPECT_EQ(gMarks, (std::vector<std::string>{"o1", "i1", "i2", "o2"}));
    EXPECT_FALSE(Interp()->IsActive());

    gMarks.clear();
    console.InterpFile("Plain.tsc");            // without a pause, nested scripts run within the line
    EXPECT_EQ(gMarks, (std::vector<std::string>{"p1", "l1", "p2"}));
    EXPECT_EQ(Interp()->GetNbScripts(), 0);
}

TEST_F(ConsoleInterpTest, ScrambledForm)
{
    const u32 key = 0x15A;                      // only the low byte counts
    // The key is read from gData, so the scrambled files must be written with the same value.
    gData.m_pszDataKey = key;
    ASSERT_TRUE(WriteScrambledScript(disc.Disc() / "Only.csc", ScriptText({"Mark secret", "// Mark no", "Mark two"}), key));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Both.tsc", ScriptText({"Mark plain"})));
    ASSERT_TRUE(WriteScrambledScript(disc.Disc() / "Both.csc", ScriptText({"Mark scrambled"}, "\r"), key));

    console.InterpFile("Only.tsc");             // the plain form is missing: the scrambled one runs
    console.InterpFile("Both.tsc");             // option bit clear: the plain form
    // With this flag the .csc form is taken even though Both.tsc exists.
    gData.m_nFlags = FLAG_SCRAMBLED_SCRIPTS;
    console.InterpFile("Both.tsc");             // scrambled scripts only: the .tsc is never opened
    EXPECT_EQ(gMarks, (std::vector<std::string>{"secret", "two", "plain", "scrambled"}));
}

TEST_F(ConsoleInterpTest, FaultsAreRefusedWithAMessage)
{
    std::string longLine = "Mark " + std::string(200, 'x');
    ASSERT_TRUE(WriteScript(disc.Disc() / "Long.tsc", ScriptText({"Mark before", longLine, "Mark after"})));
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(WriteScript(disc.Disc() / ("Deep" + std::to_string(i) + ".tsc"),
                                ScriptText({"Mark in", "SouRCe Deep" + std::to_string(i + 1) + ".tsc"})));
    ASSERT_TRUE(WriteScript(disc.Disc() / "NoArg.tsc", ScriptText({"SouRCe", "Mark went_on"})));

    console.InterpFile("Missing.tsc");
    EXPECT_TRUE(Said("Missing.tsc cannot be opened"));
    console.InterpFile("Long.tsc");
    // The overlong line is skipped with a message and the script goes on with the next one.
    EXPECT_EQ(gMarks, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(Said("longer than 127 characters"));

    gMarks.clear();
    console.InterpFile("Deep0.tsc");            // nine different scripts, each running the next
    // Deep0 to Deep7 each mark once; the eighth SouRCe is refused, and all the scripts then close.
    EXPECT_EQ(gMarks.size(), (size_t)ConsoleInterp_Z::MAX_SCRIPTS);
    EXPECT_TRUE(Said("8 scripts are open already; Deep8.tsc is not run"));
    EXPECT_EQ(Interp()->GetNbScripts(), 0);

    gMarks.clear();
    console.InterpFile("NoArg.tsc");
    EXPECT_TRUE(Said("The path is missing"));
    // A SouRCe without a path prints a message and the script continues.
    EXPECT_EQ(gMarks, (std::vector<std::string>{"went_on"}));
}

TEST_F(ConsoleInterpTest, AScriptAlreadyOpenIsNotRunAgain)
{
    // Ten lines that each run the script itself would fan out to 10^8 commands eight deep;
    // the spellings differ, the file is the same.
    std::vector<std::string> lines = {"Mark boot"};
    for (const char* spelling : {"Boot.tsc", "BOOT.TSC", "boot.tsc", "Sub\\..\\Boot.tsc"})
        for (int i = 0; i < 2; ++i) lines.push_back(std::string("SouRCe ") + spelling);
    lines.push_back("SouRCe Other.tsc");
    lines.push_back("Mark end");
    ASSERT_TRUE(WriteScript(disc.Disc() / "Boot.tsc", ScriptText(lines)));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Other.tsc", ScriptText({"Mark other", "SouRCe Boot.tsc"})));
    // A script whose plain form is missing is known by its scrambled file.
    gData.m_pszDataKey = 0x21;
    ASSERT_TRUE(WriteScrambledScript(disc.Disc() / "Only.csc", ScriptText({"Mark only", "SouRCe Only.tsc"}), 0x21));

    console.InterpFile("Boot.tsc");
    EXPECT_EQ(gMarks, (std::vector<std::string>{"boot", "other", "end"}));
    size_t refusals = 0;
    // The search restarts one character past each match, so every occurrence of the message is
    // counted.
    for (size_t at = 0; (at = console.Text().find("is open already", at)) != std::string::npos; ++at) ++refusals;
    EXPECT_EQ(refusals, 1u);   // once for Boot.tsc however spelt, and from inside Other.tsc
    EXPECT_TRUE(Said("ConsoleInterp_Z : Boot.tsc is open already"));
    EXPECT_EQ(Interp()->GetNbScripts(), 0);

    gMarks.clear();
    console.InterpFile("Only.tsc");
    EXPECT_EQ(gMarks, (std::vector<std::string>{"only"}));
    // Only.tsc runs from Only.csc, so its own "SouRCe Only.tsc" is recognised as already open.
    EXPECT_TRUE(Said("Only.tsc is open already"));

    gMarks.clear();
    console.InterpFile("Boot.tsc");             // once closed, a script runs again
    EXPECT_EQ(gMarks, (std::vector<std::string>{"boot", "other", "end"}));
}

TEST_F(ConsoleInterpTest, AnEmptyFileIsAnEmptyScript)
{
    ASSERT_TRUE(WriteScript(disc.Disc() / "Empty.tsc", ""));
    // The plain form exists, even though it is empty, so the .csc beside it is never read.
    ASSERT_TRUE(WriteScript(disc.Disc() / "Empty.csc", ScriptText({"Mark scrambled"})));   // not taken
    ASSERT_TRUE(WriteScript(disc.Disc() / "Outer.tsc", ScriptText({"Mark before", "SouRCe Empty.tsc", "Mark after"})));
    // An empty scrambled file also runs as an empty script without a failure message.
    ASSERT_TRUE(WriteScrambledScript(disc.Disc() / "OnlyEmpty.csc", "", 0));
    console.InterpFile("Outer.tsc");
    console.InterpFile("OnlyEmpty.tsc");
    EXPECT_EQ(gMarks, (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(Said("cannot be opened"));
    EXPECT_EQ(Interp()->GetNbScripts(), 0);
    EXPECT_FALSE(Interp()->IsActive());
}

TEST_F(ConsoleInterpTest, AbortEndsTheInnermostScript)
{
    ASSERT_TRUE(WriteScript(disc.Disc() / "Outer.tsc", ScriptText({"SouRCe Inner.tsc", "Mark outer"})));
    ASSERT_TRUE(WriteScript(disc.Disc() / "Inner.tsc", ScriptText({"Pause", "Mark inner"})));
    console.InterpFile("Outer.tsc");
    // With the abort flag set, the resume ends the inner script before "Mark inner" and clears the
    // flag, leaving the outer script open.
    console.EnableFlag(CONSOLE_FLAG_ABORT);
    Resume();
    EXPECT_EQ(console.GetFlags() & CONSOLE_FLAG_ABORT, 0u);
    EXPECT_EQ(Interp()->GetNbScripts(), 1);
    // Even a zero time step lets the outer script go on.
    activables.Update(0.0f);
    EXPECT_EQ(gMarks, (std::vector<std::string>{"outer"}));
}

TEST_F(ConsoleInterpTest, TheCollectorKeepsTheInterpreterOfAWaitingScript)
{
    ASSERT_TRUE(WriteScript(disc.Disc() / "Wait.tsc", ScriptText({"Pause", "Mark swept"})));
    console.InterpFile("Wait.tsc");
    ConsoleInterp_Z* interp = Interp();
    // The collection must not free the interpreter of a waiting script, which is the only live
    // object left.
    env.Manager().CheckHandles();               // nothing else holds it: the console marks it
    EXPECT_EQ(Interp(), interp);
    EXPECT_EQ(env.Manager().GetNbLiveObjects(), 1);
    Resume();
    EXPECT_EQ(gMarks, (std::vector<std::string>{"swept"}));
    console.InterpFile("Wait.tsc");             // the same interpreter serves again
    EXPECT_EQ(Interp(), interp);
}
