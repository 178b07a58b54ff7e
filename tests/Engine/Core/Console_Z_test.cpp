/*
 * Tests the console's command interpreter and text buffer through a StatusConsole that RecordScope
 * makes gData's console for one test. Most tests register the Record handler and feed lines
 * through InterpCommand, InterpCommandLine or NewCommand. They then check what Record copied from
 * the argument area into gSeen, or what Text() shows of the buffer. Handlers read their arguments
 * back through gData.m_pConsole, so the console under test must be the global one while commands
 * run. Each RecordScope resets the shared gSeen and gOtherRuns, so the tests do not depend on
 * their order.
 */
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Os.h"
#include "Support/TestConsoles.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the last run of Record saw in the argument area.
struct Seen {
    // Counts Record calls, so a test can tell whether a line reached the handler at all, even when
    // it had no arguments.
    int runs = 0;
    // GetNbArg at the last run, which includes the command word itself as token 0.
    int count = 0;
    std::vector<std::string> texts;
    std::vector<int> numbers;
    std::vector<float> values;
};
// Global because handlers are plain functions with no context argument; the only way out of Record
// is shared state.
Seen gSeen;

char Record()
{
    // The handler reaches the console through the global, so this only works while the test's
    // console is gData's.
    Console_Z* c = gData.m_pConsole;
    ++gSeen.runs;
    gSeen.count = c->GetNbArg();
    // Cleared so that each run reflects only its own tokens; for "Record 1" the texts become
    // {"Record", "1"}, and texts[1] is the first real argument.
    gSeen.texts.clear();
    gSeen.numbers.clear();
    gSeen.values.clear();
    for (int i = 0; i < c->GetNbArg(); ++i) {
        gSeen.texts.push_back(c->GetArgText(i));
        // Stored as int so the vectors compare directly against literals such as {0, 1, 1, 1}.
        gSeen.numbers.push_back(c->IsArgNumber(i));
        gSeen.values.push_back(c->GetArgValue(i));
    }
    // A nonzero return is success; a handler returning 0 makes the console print its help text.
    return 1;
}

int gOtherRuns = 0;
char Other() { ++gOtherRuns; return 1; }
// Always refuses, to exercise the help that follows a zero return.
char Refuse() { return 0; }

// Keeps its own argument text while it runs another command.
std::string gOuterAfterInner;
char Outer()
{
    // The pointer is taken before the nested command and read after it, so the nested
    // interpretation must not overwrite the outer command's argument storage.
    const char* mine = gData.m_pConsole->GetArgText(1);
    // "r" is Record's alias, so this runs Record through the same console while Outer is still
    // running.
    gData.m_pConsole->InterpCommand("r inner words");
    gOuterAfterInner = mine;
    return 1;
}

class StatusConsole : public Console_Z {
public:
    // Captures the status text instead of drawing it, so MessageStatus output can be checked.
    void DisplayStatus(u32 channel, const char* text) override
    {
        lastChannel = channel;
        lastStatus = text;
    }
    u32 lastChannel = 0;
    std::string lastStatus;
};

// A fresh status console as gData's for one test, with the "Record" command.
class RecordScope : public ConsoleScope<StatusConsole> {
public:
    RecordScope()
    {
        // Registered before the globals are reset, so each test starts with Record known and no
        // runs counted.
        console.AddCommand("Record", Record, "No Comment");
        gSeen = Seen();
        gOtherRuns = 0;
    }
    // Looks for the text followed directly by the console's "\r\n" line end; it does not check
    // where the line starts, so it can also match the tail of a longer line.
    bool Printed(const std::string& line) const { return Text().find(line + "\r\n") != std::string::npos; }
};

TEST(Console_Z, AliasesAreTheCapitalsAndDigitsOfTheName)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // The alias is the capitals and digits of the name in order, kept to 15 characters:
    // "A1B2C3D4E5F6G7H8I9" has 18 of them and keeps "A1B2C3D4E5F6G7H".
    const struct { const char* name; const char* alias; } cases[] = {
        {"SouRCe", "SRC"}, {"CLeaR", "CLR"}, {"SetDBPathAlias", "SDBPA"}, {"OpenBF", "OBF"},
        {"A1B2C3D4E5F6G7H8I9", "A1B2C3D4E5F6G7H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.AddCommand(c.name, Other, "No Comment");
        // Help lists each command as "  . Name (ALIAS)\tcomment", which is the exact line the
        // check rebuilds.
        console.DisplayHelp();
        EXPECT_TRUE(scope.Printed(std::string("  . ") + c.name + " (" + c.alias + ")\tNo Comment"));
        gOtherRuns = 0;
        EXPECT_TRUE(console.LaunchCommand(c.alias));
        EXPECT_EQ(gOtherRuns, 1);
    }
}

TEST(Console_Z, SecondCommandWithTheSameAliasIsRefused)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.AddCommand("SetDBPath", Record, "No Comment");
    // Both names yield the capitals S, D, B, P; the second registration is dropped as a whole, so
    // neither its alias nor its full name reaches Other.
    console.AddCommand("SomeDBPrint", Other, "No Comment");   // alias SDBP as well
    // The alias and the full name both match without regard to case.
    for (const char* word : {"SDBP", "sdbp", "setdbpath", "SetDBPath"}) {
        SCOPED_TRACE(word);
        gSeen.runs = 0;
        EXPECT_TRUE(console.InterpCommand(word));
        EXPECT_EQ(gSeen.runs, 1);
    }
    EXPECT_FALSE(console.InterpCommand("SomeDBPrint"));
    EXPECT_EQ(gOtherRuns, 0);
    EXPECT_TRUE(scope.Printed("SomeDBPrint : Unknown command..."));
    // The "Unknown command" report is written bold, which gives the single bold span.
    EXPECT_EQ(console.GetNbBoldSpans(), 1);
}

TEST(Console_Z, TokensNumbersAndBooleanWords)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // Runs of blanks and tabs separate tokens and the edges are ignored, while the "> " echo keeps
    // the line as typed.
    ASSERT_TRUE(console.InterpCommand("  Record 1\t2   3  "));
    EXPECT_EQ(gSeen.count, 4);
    // The command word is not a number; each digit token is.
    EXPECT_EQ(gSeen.numbers, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(gSeen.values, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(scope.Printed(">   Record 1\t2   3  "));

    // Number rules as the cases show: on/true/off/false in any case count as 1 or 0; otherwise an
    // optional sign, digits with at most one dot and an optional lowercase f; "-" and "f" alone
    // pass as 0, while "F", exponents, two dots or two signs fail with value 0. The text is always
    // kept.
    const struct { const char* token; int number; float value; } cases[] = {
        {"On", 1, 1.0f}, {"TRUE", 1, 1.0f}, {"off", 1, 0.0f}, {"False", 1, 0.0f},
        {"1.5f", 1, 1.5f}, {"-2.25", 1, -2.25f}, {".5", 1, 0.5f}, {"-", 1, 0.0f}, {"f", 1, 0.0f},
        {"1.2.3", 0, 0.0f}, {"1.5F", 0, 0.0f}, {"abc", 0, 0.0f}, {"1e3", 0, 0.0f}, {"--1", 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        ASSERT_TRUE(console.InterpCommand((std::string("Record ") + c.token).c_str()));
        EXPECT_EQ(gSeen.numbers[1], c.number);
        EXPECT_FLOAT_EQ(gSeen.values[1], c.value);
        EXPECT_EQ(gSeen.texts[1], c.token);
    }
}

TEST(Console_Z, IntegerArgumentsStayInRange)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    const std::string nines(60, '9');
    // GetArgInt drops the fraction toward zero and clamps to the s32 range; sixty nines clamp like
    // any other overflow, and a word gives 0.
    const struct { const char* token; s32 value; } cases[] = {
        {"3.9", 3}, {"-3.9", -3}, {"400000000000000", INT32_MAX}, {"-400000000000000", INT32_MIN},
        {nines.c_str(), INT32_MAX}, {"word", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        ASSERT_TRUE(console.InterpCommand((std::string("Record ") + c.token).c_str()));
        EXPECT_EQ(console.GetArgInt(1), c.value);
    }
}

TEST(Console_Z, SixteenTokensAtMost)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    std::string line = "Record";
    // Builds "Record 1" through "Record ... 19", 20 tokens in all; only the first 16 are kept, so
    // the last one kept is "15".
    for (int i = 1; i < 20; ++i) line += " " + std::to_string(i);
    ASSERT_TRUE(console.InterpCommand(line.c_str()));
    EXPECT_EQ(gSeen.count, 16);
    EXPECT_EQ(gSeen.texts.back(), "15");
}

TEST(Console_Z, QuotesKeepBlanksAndMaySitInsideAToken)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // A quote stops blanks from splitting until the next quote, and the quotes themselves are
    // dropped: x"y z"w becomes "xy zw". An empty pair makes an empty token, an unclosed quote runs
    // to the end, and InterpCommand does not split on ';'.
    const struct { const char* line; std::vector<std::string> tokens; } cases[] = {
        {"Record \"a b\" c", {"Record", "a b", "c"}},
        {"Record x\"y z\"w next", {"Record", "xy zw", "next"}},
        {"Record \"\"", {"Record", ""}},
        {"Record \"unclosed to the end", {"Record", "unclosed to the end"}},
        {"Record \"a;b\"", {"Record", "a;b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(console.InterpCommand(c.line));
        EXPECT_EQ(gSeen.texts, c.tokens);
    }
}

TEST(Console_Z, SemicolonsSplitACommandLine)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // The trailing ';' leaves an empty piece that runs nothing, so the last run is the "Record 2"
    // piece.
    EXPECT_TRUE(console.InterpCommandLine("Record 1;Record 2;"));
    EXPECT_EQ(gSeen.runs, 2);
    EXPECT_EQ(gSeen.texts[1], "2");

    gSeen.runs = 0;
    // A line of only empty pieces runs nothing yet still reports true.
    EXPECT_TRUE(console.InterpCommandLine(";;"));
    EXPECT_EQ(gSeen.runs, 0);

    // The result is that of the last piece; quotes do not protect a ';'.
    EXPECT_FALSE(console.InterpCommandLine("Record 1;Bogus"));
    // The split on ';' happens before quotes are read, so the pieces are `Record "a` and `b"`; the
    // second is an unknown command and sets the result.
    EXPECT_FALSE(console.InterpCommandLine("Record \"a;b\""));
    // The unclosed quote runs to the end of its piece, leaving just "a".
    EXPECT_EQ(gSeen.texts[1], "a");
    EXPECT_TRUE(scope.Printed("b : Unknown command..."));
}

TEST(Console_Z, EmptyCommandsDoNothing)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    ASSERT_TRUE(console.InterpCommand("Record a b"));
    // Empty, blank and null lines all return false, run nothing and are not echoed.
    EXPECT_FALSE(console.InterpCommand(""));
    EXPECT_FALSE(console.InterpCommand(" \t "));
    EXPECT_FALSE(console.InterpCommand(nullptr));
    EXPECT_EQ(gSeen.runs, 1);
    EXPECT_FALSE(scope.Printed(">  \t "));
}

TEST(Console_Z, ArgumentTextsDoNotOutliveTheirCommand)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.AddCommand("Outer", Outer, "No Comment");
    // Outer runs "r inner words" inside itself, so Record's last view is of the nested command.
    ASSERT_TRUE(console.InterpCommand("Outer mine"));
    EXPECT_EQ(gOuterAfterInner, "mine");   // its storage stayed while the inner command ran
    EXPECT_EQ(gSeen.texts, (std::vector<std::string>{"r", "inner", "words"}));
    // After the call the texts are empty, never left pointing into its storage.
    EXPECT_EQ(console.GetNbArg(), 3);
    EXPECT_STREQ(console.GetArgText(1), "");
    EXPECT_STREQ(console.GetArgText(99), "");
}

TEST(Console_Z, HandlerReturningZeroHasItsHelpPrinted)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.AddCommand("NeedsArgs", Refuse, " [Target] [Source]");
    // A refused handler still makes InterpCommand return true; the console echoes the line and
    // then prints a tab and the help text.
    EXPECT_TRUE(console.InterpCommand("NeedsArgs"));
    EXPECT_TRUE(scope.Printed("> NeedsArgs"));
    EXPECT_TRUE(scope.Printed("\t [Target] [Source]"));
}

TEST(Console_Z, SetAndIfRunTheBlockUnsetSkipsIt)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    const char* block[] = {"#if x", "Record", "#endif"};
    // Symbol names ignore case, so "#set X" satisfies "#if x".
    EXPECT_TRUE(console.InterpCommand("#set X"));
    // Return values are ignored here; only whether Record ran matters.
    for (const char* line : block) console.InterpCommand(line);
    EXPECT_EQ(gSeen.runs, 1);
    EXPECT_TRUE(console.InterpCommand("#unset x"));
    for (const char* line : block) console.InterpCommand(line);
    EXPECT_EQ(gSeen.runs, 1);
    // Each #if is closed by its #endif, so no level is left open.
    EXPECT_EQ(console.GetConditionDepth(), 0);
}

TEST(Console_Z, NestedConditions)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // Each case runs its lines; "Record N" records which ones were executed.
    const struct { const char* name; std::vector<const char*> lines; std::vector<std::string> ran; } cases[] = {
        {"inner else keeps skipping inside a skipped level",
         {"#if A", "#if B", "Record 1", "#else", "Record 2", "#endif", "Record 3", "#endif", "Record 4"}, {"4"}},
        {"else of the outer level",
         {"#if A", "Record 1", "#else", "#ifnot B", "Record 2", "#else", "Record 3", "#endif", "#endif"}, {"2"}},
        {"set works inside a skipped block",
         {"#if A", "#set A", "#endif", "#if A", "Record 1", "#endif", "#unset A"}, {"1"}},
        {"define runs the rest of its line", {"#define Record 7", "#DEFINE #set Z", "#if z", "Record 8", "#endif",
                                               "#unset z"}, {"7", "8"}},
    };
    // First case: with A unset, the inner #else inside a skipped level must not enable anything.
    // Second: the outer #else is taken and "#ifnot B" holds since B is unset. Third: #set still
    // acts inside a skipped block. Fourth: #define runs the rest of its line as a command, in any
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ran;
        for (const char* line : c.lines) {
            gSeen.runs = 0;
            console.InterpCommand(line);
            // texts[1] is the N of "Record N", recording which lines ran.
            if (gSeen.runs) ran.push_back(gSeen.texts[1]);
        }
        EXPECT_EQ(ran, c.ran);
        // Each case must close all its levels so the next case starts at the top level; the cases
        // that set symbols unset them for the same reason.
        EXPECT_EQ(console.GetConditionDepth(), 0);
    }
}

TEST(Console_Z, DirectiveWithoutItsNameIsAnUnknownCommand)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // A directive without its symbol name is not taken as a directive at all and returns false.
    EXPECT_FALSE(console.InterpCommand("#set"));
    EXPECT_TRUE(scope.Printed("#set : Unknown command..."));
    // An unmatched #endif returns false with its own message and leaves the depth at zero.
    EXPECT_FALSE(console.InterpCommand("#endif"));   // nothing open: said, nothing else
    EXPECT_TRUE(scope.Printed("#endif : no condition is open"));
    EXPECT_EQ(console.GetConditionDepth(), 0);
}

TEST(Console_Z, ConditionsDeeperThanEightStayBalanced)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.InterpCommand("#set A");
    // With A set, the first 8 #if open normally; the 9th and 10th exceed the limit and open
    // skipped levels. "Record deep" is skipped, two #endif close the extra levels, "Record eight"
    // runs at depth 8, and eight more #endif return to zero.
    for (int i = 0; i < 10; ++i) console.InterpCommand("#if A");
    EXPECT_TRUE(scope.Printed("#if : more than 8 nested conditions; the block is skipped"));
    console.InterpCommand("Record deep");
    EXPECT_EQ(gSeen.runs, 0);
    for (int i = 0; i < 2; ++i) console.InterpCommand("#endif");
    console.InterpCommand("Record eight");
    EXPECT_EQ(gSeen.runs, 1);
    for (int i = 0; i < 8; ++i) console.InterpCommand("#endif");
    EXPECT_EQ(console.GetConditionDepth(), 0);
    console.InterpCommand("#unset A");
}

TEST(Console_Z, SymbolTableLimits)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // Sixteen distinct names fill the table; "s3" matches the existing S3 regardless of case, so
    // it succeeds without using a slot.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(console.InterpCommand(("#set S" + std::to_string(i)).c_str()));
    EXPECT_TRUE(console.InterpCommand("#set s3"));   // already there
    EXPECT_FALSE(console.InterpCommand("#set ONEMORE"));
    EXPECT_TRUE(scope.Printed("#set ONEMORE : no room, 16 symbols are set"));
    for (int i = 0; i < 16; ++i) console.InterpCommand(("#unset S" + std::to_string(i)).c_str());
    // m_nSymbolCount counts set symbols and drops back to zero once all are unset.
    EXPECT_EQ(console.m_nSymbolCount, 0);

    const std::string longName(32, 'N');
    // A 32-character name is refused with a message; the 31-character one that follows is
    // accepted.
    EXPECT_FALSE(console.InterpCommand(("#set " + longName).c_str()));
    EXPECT_TRUE(scope.Printed("#set " + longName + " : symbols have at most 31 characters"));
    EXPECT_TRUE(console.InterpCommand(("#set " + longName.substr(1)).c_str()));
    EXPECT_EQ(console.m_nSymbolCount, 1);
}

TEST(Console_Z, OverLongInputIsRefusedOrCut)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // A token of 128 characters refuses the whole command.
    EXPECT_FALSE(console.InterpCommand(("Record " + std::string(128, 't')).c_str()));
    // A 128-character token refuses the whole command before the handler runs; 127 characters pass
    // unchanged.
    EXPECT_EQ(gSeen.runs, 0);
    EXPECT_TRUE(console.InterpCommand(("Record " + std::string(127, 't')).c_str()));
    EXPECT_EQ(gSeen.texts[1].size(), 127u);

    // A ';' piece of 128 characters is refused; the others run.
    std::string piece = "Record " + std::string(121, 'p');
    // "Record " is 7 characters, so with 121 more the piece is 128, one over the limit; it is
    // refused, but the call returns true because the last piece, "Record x", ran.
    EXPECT_TRUE(console.InterpCommandLine((piece + ";Record x").c_str()));
    EXPECT_EQ(gSeen.texts[1], "x");
    EXPECT_NE(scope.Text().find("a command is longer than 127 characters; refused"), std::string::npos);

    // A name of 64 characters is not registered.
    const std::string name = "Z" + std::string(63, 'z');
    // "Z" plus 63 characters is 64, so the registration is dropped and its alias "Z" launches
    // nothing.
    console.AddCommand(name.c_str(), Other, "No Comment");
    EXPECT_FALSE(console.LaunchCommand("Z"));

    // A message of more than 1,023 characters is cut, and says so.
    console.DoClear();
    // The buffer is cleared first so the cut line and its notice are the only output; 2000
    // characters are kept to 1023.
    console.Message("%s", std::string(2000, 'm').c_str());
    EXPECT_TRUE(scope.Printed(std::string(1023, 'm')));
    EXPECT_TRUE(scope.Printed("(the message above was cut to 1023 characters)"));
}

TEST(Console_Z, HistoryKeepsSixteenDistinctNewestFirst)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.NewCommand("Record 1");
    // A line equal to the newest entry is not stored again but still runs each time.
    console.NewCommand("Record 1");
    EXPECT_EQ(console.GetNbHistory(), 1);
    EXPECT_EQ(gSeen.runs, 2);
    // Comparison is case-sensitive, so this is a new entry.
    console.NewCommand("record 1");   // case counts
    EXPECT_EQ(console.GetNbHistory(), 2);
    // Twenty more lines leave only the newest 16, newest first: index 0 is "Record 119" and index
    // 15 is "Record 104".
    for (int i = 0; i < 20; ++i) console.NewCommand(("Record " + std::to_string(i + 100)).c_str());
    EXPECT_EQ(console.GetNbHistory(), 16);
    EXPECT_STREQ(console.GetHistory(0), "Record 119");
    EXPECT_STREQ(console.GetHistory(15), "Record 104");
    // Entering a command resets the history cursor to -1.
    EXPECT_EQ(console.m_nHistoryCursor, -1);
}

TEST(Console_Z, MessagesKindsAndStatus)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.Message("plain %d", 1);
    console.MessageBold("bold %s", "two");
    console.FatalMessage("boom");
    // Each message ends with "\r\n"; FatalMessage prefixes "FATAL ERROR!!!" with no space.
    EXPECT_EQ(scope.Text(), "plain 1\r\nbold two\r\nFATAL ERROR!!!boom\r\n");
    ASSERT_EQ(console.GetNbBoldSpans(), 1);
    // The bold span points into the buffer and covers the message without its line end.
    EXPECT_EQ(std::string(console.GetBoldSpan(0).start, console.GetBoldSpan(0).length), "bold two");

    // MessageStatus formats its text and passes it with the channel to DisplayStatus.
    console.MessageStatus(14, "Cursor:%s", "walk");
    EXPECT_EQ(console.lastChannel, 14u);
    EXPECT_EQ(console.lastStatus, "Cursor:walk");
}

TEST(Console_Z, OutputOffSilencesEveryMessage)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // Either of two global flag words silences output; both are tried in turn.
    for (u32* word : {&gData.m_nFlags, &gData.m_nDebugFlags}) {
        SCOPED_TRACE(word == &gData.m_nFlags ? "option bit 0x80000" : "debug bit 64");
        console.DoClear();
        console.Message("kept");
        *word |= (word == &gData.m_nFlags) ? (u32)FLAG_CONSOLE_OFF : (u32)DEBUG_CONSOLE_OFF;
        // OutputOn reports the silence as soon as either flag is set.
        EXPECT_FALSE(console.OutputOn());
        console.Message("a");
        console.MessageBold("b");
        console.FatalMessage("c");
        console.MessageStatus(17, "PState:wait");
        // Even DoClear is held off, so "kept" survives.
        console.DoClear();
        // The echo is suppressed too, but the handler still runs.
        console.InterpCommand("Record");
        EXPECT_EQ(scope.Text(), "kept\r\n");
        EXPECT_EQ(console.lastStatus, "");
        EXPECT_EQ(gSeen.runs, 1);   // commands still run
        *word = 0;
        // Both words are put back to zero so the next round and later tests start with output on.
        gSeen.runs = 0;
    }
}

TEST(Console_Z, NothingBeforeInit)
{
    // Without InitConsole there is no text buffer, so every output call does nothing.
    Console_Z fresh;
    fresh.Message("x");
    fresh.MessageBold("x");
    fresh.FatalMessage("x");
    fresh.AddString("x");
    fresh.DoClear();
    EXPECT_EQ(fresh.m_pTextBuffer, nullptr);
    EXPECT_EQ(fresh.GetNbBoldSpans(), 0);
    // The base console's InitConsole returns false, unlike RVLConsole_Z's.
    EXPECT_FALSE(fresh.InitConsole());
}

TEST(Console_Z, FullBufferDropsTheOldestLinesAndTheirBoldSpans)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.MessageBold("first bold");
    const std::string filler(1000, 'f');
    // 24 lines of 1000 characters fill most of the buffer, leaving the second bold message room to
    // fit.
    for (int i = 0; i < 24; ++i) console.Message("%s", filler.c_str());
    console.MessageBold("second bold");
    ASSERT_EQ(console.GetNbBoldSpans(), 2);
    // The next line no longer fits, so the oldest lines are dropped along with the bold span that
    // pointed into them.
    console.Message("%s", filler.c_str());   // no longer fits: "first bold" goes

    const std::string text = scope.Text();
    // The kept text plus 4 bytes stays within TEXT_BUFFER_SIZE.
    EXPECT_LE(text.size() + 4, Console_Z::TEXT_BUFFER_SIZE);
    EXPECT_EQ(text.find("first bold"), std::string::npos);
    ASSERT_EQ(console.GetNbBoldSpans(), 1);
    EXPECT_EQ(std::string(console.GetBoldSpan(0).start, console.GetBoldSpan(0).length), "second bold");
    // The newest line is kept whole at the very end: 1000 characters plus "\r\n" make 1002.
    EXPECT_EQ(text.substr(text.size() - 1002), filler + "\r\n");
}

TEST(Console_Z, FlagsAndFolders)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    console.m_nFlags = 1 | 4;
    // Setting CONSOLE_FLAG_WAIT on 5 gives 7 and clearing it gives 5 back, so the test expects
    // that flag to be exactly the 2 bit.
    console.EnableFlag(CONSOLE_FLAG_WAIT);
    EXPECT_EQ(console.GetFlags(), 7u);
    console.DisableFlag(CONSOLE_FLAG_WAIT);
    EXPECT_EQ(console.GetFlags(), 5u);
    // Folder bits are set and cleared one at a time, and the mask must end as exactly 8.
    console.EnableFolder(8);
    console.DisableFolder(2);
    EXPECT_EQ(console.m_nFolderMask, 8u);
}

TEST(Console_Z, ClearAndHelpCommands)
{
    RecordScope scope;
    StatusConsole& console = scope.console;
    // The built-in handlers are registered here under names whose aliases are CLR and H.
    console.AddCommand("CLeaR", CmdClear, "No Comment");
    console.AddCommand("Help", CmdHelp, "No Comment");
    console.Message("old line");
    // Clearing also removes the echo of the clear command itself, so the text is empty.
    EXPECT_TRUE(console.InterpCommand("CLR"));
    EXPECT_EQ(scope.Text(), "");
    // With an argument CmdClear refuses, and the console prints its help line.
    EXPECT_TRUE(console.InterpCommand("CLeaR now"));
    EXPECT_TRUE(scope.Printed("\tNo Comment"));

    console.DoClear();
    EXPECT_TRUE(console.InterpCommand("h"));
    // Help lists the newest registration first: Help, then CLeaR, then Record.
    EXPECT_EQ(scope.Text(), "> h\r\n--------- HELP\r\n  . Help (H)\tNo Comment\r\n  . CLeaR (CLR)\tNo Comment\r\n"
                      "  . Record (R)\tNo Comment\r\n");
    console.DoClear();
    // With an argument Help prints nothing beyond the echo.
    EXPECT_TRUE(console.InterpCommand("Help me"));
    EXPECT_EQ(scope.Text(), "> Help me\r\n");
}

TEST(Console_Z, RunsRegisteredCommandIgnoringCase)
{
    // No RecordScope here; Other reads no arguments, so the case-insensitive name match can be
    // checked on any console.
    RVLConsole_Z console;
    console.Init();
    console.AddCommand("Count", Other, "No Comment");
    gOtherRuns = 0;
    EXPECT_TRUE(console.InterpCommand("count 1 2"));
    EXPECT_EQ(gOtherRuns, 1);
    EXPECT_EQ(console.GetNbArg(), 3);
    EXPECT_FALSE(console.InterpCommand(""));
}

TEST(RVLConsole_Z, PrintsEachMessageAsOneReportLine)
{
    u32 savedFlags = gData.m_nFlags;
    // Flags are cleared so output is not silenced, then restored at the end.
    gData.m_nFlags = 0;
    RVLConsole_Z console;
    // RVLConsole_Z's InitConsole succeeds and sets CONSOLE_FLAG_WINDOW, which the test expects to
    // be the 1 bit.
    EXPECT_TRUE(console.InitConsole());
    EXPECT_EQ(console.GetFlags() & CONSOLE_FLAG_WINDOW, 1u);
    console.Init();

    testing::internal::CaptureStderr();
    console.Message("abc");
    // Each message goes to stderr as one line ending in "\n", and the buffer is flushed, leaving
    // its first byte zero.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "abc\n");
    EXPECT_EQ(console.m_pTextBuffer[0], 0);

    testing::internal::CaptureStderr();
    console.MessageBold("%s : Unknown command...", "WORD");
    // FatalMessage writes nothing to stderr here.
    console.FatalMessage("not shown");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WORD : Unknown command...\n");
    EXPECT_EQ(console.GetNbBoldSpans(), 0);   // its text is gone with the flush

    // Control bytes from data reach the terminal escaped: the echo of a script line, its word.
    console.AddCommand("Count", Other, "No Comment");
    testing::internal::CaptureStderr();
    // Control bytes in the echo and in the unknown word are written as \x and two uppercase hex
    // digits, while the tab is passed through.
    console.InterpCommand("Count \x1b]0;title\x07\x1b[2J\r\x7f\tend");
    console.InterpCommand("\x1b[31mRed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "> Count \\x1B]0;title\\x07\\x1B[2J\\x0D\\x7F\tend\n"
              "> \\x1B[31mRed\n\\x1B[31mRed : Unknown command...\n");
    std::string longLine(400, '\x01');   // four bytes each when shown
    testing::internal::CaptureStderr();
    // 400 control bytes become 1600 shown characters, printed whole rather than cut at the
    // 1023-character message limit.
    console.Message("%s", longLine.c_str());
    std::string shown;
    for (int i = 0; i < 400; ++i) shown += "\\x01";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), shown + "\n");

    // FLAG_CONSOLE_OFF also silences stderr, and DoClear then prints nothing.
    gData.m_nFlags = FLAG_CONSOLE_OFF;
    testing::internal::CaptureStderr();
    console.Message("silent");
    console.DoClear();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    gData.m_nFlags = savedFlags;
}

}

namespace {

// Looks, while it prints, at the locks its message is held under.
class LockProbeConsole : public RVLConsole_Z {
public:
    // Probes the lock state at print time: OSDisableInterrupts returns the previous level, so 0
    // means interrupts were already off. OSDisableScheduler returns the depth already held, and
    // each probe is undone before the real Flush.
    void Flush() override
    {
        const BOOL level = OSDisableInterrupts();
        interruptsHeld.push_back(level == 0);        // 0: this thread holds them already
        OSRestoreInterrupts(level);
        schedulerDepth.push_back(OSDisableScheduler());
        OSEnableScheduler();
        RVLConsole_Z::Flush();
    }
    std::vector<bool> interruptsHeld;
    std::vector<s32> schedulerDepth;
};

} // namespace

TEST(RVLConsole_Z, EachMessageIsPrintedWithInterruptsAndTheSchedulerHeldOff)
{
    const u32 savedFlags = gData.m_nFlags;
    gData.m_nFlags = 0;
    LockProbeConsole console;
    console.Init();
    testing::internal::CaptureStderr();
    console.Message("plain");
    console.MessageBold("bold");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain\nbold\n");
    // Both messages were flushed with interrupts off and the scheduler held exactly once.
    EXPECT_EQ(console.interruptsHeld, (std::vector<bool>{true, true}));
    EXPECT_EQ(console.schedulerDepth, (std::vector<s32>{1, 1}));
    // Both are released afterwards: another thread can print at once.
    const BOOL level = OSDisableInterrupts();
    // Level 1 means interrupts are on again, and a scheduler depth of 0 means it was released.
    EXPECT_EQ(level, 1);
    OSRestoreInterrupts(level);
    EXPECT_EQ(OSDisableScheduler(), 0);
    OSEnableScheduler();
    // The base console takes no lock.
    console.interruptsHeld.clear();
    console.DoClear();
    EXPECT_EQ(console.interruptsHeld, std::vector<bool>{false});
    gData.m_nFlags = savedFlags;
}
