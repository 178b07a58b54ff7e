// The gesture recogniser of the input service: the movement file (plain and scrambled), the
// table operations, the classifier and the sequence matcher, on templates the data kit writes.
#include "Services/InputPlatForm_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TempDisc.h"
#include "Support/TestConsoles.h"
#include "MovementWriters.h"
#include "ScriptWriter.h"
#include "Host.h"
#include "Os.h"
#include "HostDisc.h"
#include "TestPaths.h"
#include <gtest/gtest.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace InputPlatFormZSuite {

namespace {

using IP = InputPlatForm_Z;

class InputPlatFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        At(10.0);
        gData.m_pszDataKey = 0x5A;
    }
    void TearDown() override { HostResetForTests(); }
    static void At(double seconds) { HostSetTime((u64)(seconds * OS_TIMER_CLOCK)); }
    void Put(const std::string& name, const std::vector<MovementTemplateIn>& templates, bool scrambled = false,
             const std::string& extra = "")
    {
        const std::string text = MovementFileText(templates) + extra;
        disc.Put("MOVEMENT/" + name + (scrambled ? "Wii.cmf" : "Wii.tmf"),
                 scrambled ? ScrambleScript(text, gData.m_pszDataKey) : text);
    }
    // A template on its own, detected, recognition on.
    void One(const MovementTemplateIn& m)
    {
        Put("One", {m});
        ASSERT_TRUE(input.LoadMovementFile("One"));
        input.SetRecognitionOn(1);
        input.DetectMovement(0, 1);
    }
    char Stroke(IP::BasicMovementEnum d) { return input.BasicMovementChanged(0, d); }

    ConsoleScope<CaptureConsole> scope;
    TempDisc disc;
    InputPlatForm_Z input;
    InputDevice device;
};

const MovementTemplateIn kShake{"ShakeLR", {"LEFT", "RIGHT", "LEFT"}, 20, 90, 0.1f, 1.5f, 1, 1, "HintLR"};

TEST_F(InputPlatFormTest, TheShakeLineParsesTheSamePlainAndScrambled)
{
    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled ? "cmf" : "tmf");
        gData.m_nFlags = scrambled ? (u32)FLAG_SCRAMBLED_GESTURES : 0u;
        Put("Shake", {kShake}, scrambled);
        ASSERT_TRUE(input.LoadMovementFile("Shake"));
        ASSERT_EQ(input.GetNbMovement(), 1);
        const IP::Movement& m = *input.GetMovementById(0);
        ASSERT_EQ(m.m_Steps.GetSize(), 3);
        EXPECT_EQ(m.m_Steps[0].m_nDirection, IP::LEFT);
        EXPECT_EQ(m.m_Steps[1].m_nDirection, IP::RIGHT);
        EXPECT_EQ(m.m_Steps[2].m_nDirection, IP::LEFT);
        EXPECT_EQ(m.m_DirectionCount[IP::LEFT], 2);
        EXPECT_EQ(m.m_DirectionCount[IP::RIGHT], 1);
        EXPECT_EQ(m.m_nMinAmplitude, 20);
        EXPECT_EQ(m.m_nMaxAmplitude, 90);
        EXPECT_FLOAT_EQ(m.m_fMinDuration, 0.1f);
        EXPECT_FLOAT_EQ(m.m_fMaxDuration, 1.5f);
        EXPECT_EQ(m.m_bFreeStart, 1);
        EXPECT_EQ(m.m_nAllowedSkips, 1);
        EXPECT_EQ(m.m_Name, Name_Z("ShakeLR"));
        EXPECT_EQ(m.m_HintName, Name_Z("HintLR"));
        EXPECT_EQ(m.m_bDetect, 0);
        EXPECT_EQ(m.m_nSign, 1);
    }
    gData.m_nFlags = 0;
}

// The sample data set's gesture file, as the data kit writes it, in both forms.
TEST_F(InputPlatFormTest, TheSampleMovementFileLoadsPlainAndScrambled)
{
    ASSERT_TRUE(HostDiscSetRoot(POMMET_SAMPLE_DATA));
    gData.m_pszDataKey = HOST_DEFAULT_DATA_KEY;
    for (u32 flags : {0u, (u32)FLAG_SCRAMBLED_GESTURES}) {
        SCOPED_TRACE(flags);
        gData.m_nFlags = flags;
        ASSERT_TRUE(input.LoadMovementFile("Sample"));
        ASSERT_EQ(input.GetNbMovement(), (s32)SampleMovements().size());
        EXPECT_EQ(input.GetMovementById(1)->m_Name, Name_Z("ShakeUD"));
        EXPECT_EQ(input.GetMovementById(1)->m_Steps.GetSize(), 4);
    }
    gData.m_nFlags = 0;
}

TEST_F(InputPlatFormTest, TheLineGrammar)
{
    // Comments and other lines are skipped, brackets dropped, every step word known, a lone
    // closing brace is one more (unknown) step taking the one before it.
    Put("Grammar", {}, false,
        "// Movement Commented {UP} 1 2 0 1 0 0\r\n"
        "\r\n"
        "Something else\r\n"
        "Movement [Steps] {UP DOWN LEFT RIGHT LU LD RU RD} 1 2 0.5 1 0 0\n"
        "Movement\tTabs\t{[LU]\tRD }\t5 6 0 2 1 2 Hint\r"
        "Movement NoHint {DOWN} 1 2 0 1 0 0\r\n");
    ASSERT_TRUE(input.LoadMovementFile("Grammar"));
    ASSERT_EQ(input.GetNbMovement(), 3);
    const IP::Movement& all = *input.GetMovementById(0);
    EXPECT_EQ(all.m_Name, Name_Z("Steps"));
    const s32 expected[] = {3, 4, 1, 2, 5, 6, 7, 8};
    ASSERT_EQ(all.m_Steps.GetSize(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(all.m_Steps[i].m_nDirection, expected[i]) << i;
    const IP::Movement& tabs = *input.GetMovementById(1);
    ASSERT_EQ(tabs.m_Steps.GetSize(), 3);
    EXPECT_EQ(tabs.m_Steps[1].m_nDirection, IP::RD);
    EXPECT_EQ(tabs.m_Steps[2].m_nDirection, IP::RD);   // the lone "}"
    EXPECT_EQ(tabs.m_nAllowedSkips, 2);
    EXPECT_EQ(tabs.m_HintName, Name_Z("Hint"));
    EXPECT_TRUE(input.GetMovementById(2)->m_HintName.IsNull());
    EXPECT_EQ(input.GetMovementId(Name_Z("NoHint")), 2);
    EXPECT_EQ(input.GetMovementId(Name_Z("Unknown")), 0);
}

TEST_F(InputPlatFormTest, BadFilesAndLinesAreRefusedWithMessages)
{
    Put("Good", {kShake});
    ASSERT_TRUE(input.LoadMovementFile("Good"));
    scope.console.Clear();
    // A missing file keeps the table.
    EXPECT_FALSE(input.LoadMovementFile("Missing"));
    EXPECT_EQ(input.GetNbMovement(), 1);
    EXPECT_NE(scope.console.Text().find("not found"), std::string::npos);
    // An unknown first step of the file, no brace, missing numbers: those lines only.
    Put("Bad", {{"First", {"SIDEWAYS", "UP"}, 1, 2, 0, 1, 0, 0, ""}}, false,
        "Movement NoBrace UP 1 2 0 1 0 0\r\nMovement Short {UP} 1 2\r\nMovement Fine {UP} 1 2 0 1 0 0\r\n"
        "Movement Later {SIDEWAYS} 1 2 0 1 0 0\r\n");
    scope.console.Clear();
    ASSERT_TRUE(input.LoadMovementFile("Bad"));
    const std::string text = scope.console.Text();
    for (const char* said : {"unknown step \"SIDEWAYS\"; refused", "has no '{'", "lacks its six numbers"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
    ASSERT_EQ(input.GetNbMovement(), 2);
    EXPECT_EQ(input.GetMovementById(1)->m_Steps[0].m_nDirection, IP::UP);   // after a known step: repeats it
    // A long word is cut at 128 characters.
    Put("Long", {{std::string(300, 'N'), {"UP"}, 1, 2, 0, 1, 0, 0, ""}});
    ASSERT_TRUE(input.LoadMovementFile("Long"));
    EXPECT_EQ(input.GetMovementById(0)->m_Name, Name_Z(std::string(128, 'N').c_str()));
    // A name too long for the path.
    EXPECT_FALSE(input.LoadMovementFile(std::string(200, 'x').c_str()));
}

TEST_F(InputPlatFormTest, TableOperationsRefuseWhatTheyCannotDo)
{
    // An empty table: GetMovement refuses, DetectMovement of any name too.
    EXPECT_EQ(input.GetMovement(Name_Z("ShakeLR")), nullptr);
    EXPECT_NE(scope.console.Text().find("no movement is loaded"), std::string::npos);
    Put("Two", {kShake, {"Up", {"UP"}, 1, 50, 0, 1, 0, 0, ""}});
    ASSERT_TRUE(input.LoadMovementFile("Two"));
    EXPECT_EQ(input.GetMovement(Name_Z("Up"))->m_Name, Name_Z("Up"));
    EXPECT_EQ(input.GetMovement(Name_Z("Unknown")), input.GetMovementById(0));
    scope.console.Clear();
    input.DetectMovement(Name_Z("Unknown"), 1);
    EXPECT_EQ(input.GetMovementById(0)->m_bDetect, 0);   // the original enabled movement 0
    EXPECT_NE(scope.console.Text().find("no movement named"), std::string::npos);
    input.DetectMovement(Name_Z("Up"), 1);
    EXPECT_EQ(input.GetMovementById(1)->m_bDetect, 1);
    input.DetectMovement(7, 1);
    EXPECT_NE(scope.console.Text().find("no movement 7"), std::string::npos);
    // Names in table order; an empty movement with zero thresholds.
    input.AddEmptyMovement(Name_Z("Recorded"));
    DynArray_Z<Name_Z, 8>* names = input.GetAllMovementNames();
    ASSERT_EQ(names->GetSize(), 3);
    EXPECT_EQ((*names)[0], Name_Z("ShakeLR"));
    EXPECT_EQ((*names)[2], Name_Z("Recorded"));
    delete names;
    const IP::Movement& empty = *input.GetMovementById(2);
    EXPECT_EQ(empty.m_Steps.GetSize(), 0);
    EXPECT_EQ(empty.m_nMaxAmplitude, 0);
    EXPECT_EQ(empty.m_fMaxDuration, 0.0f);
    EXPECT_EQ(empty.m_nSign, 1);
}

TEST_F(InputPlatFormTest, ClassifierDirections)
{
    struct Case { const char* name; short dx, dy; s16 min, max; s32 expected; };
    const Case kCases[] = {
        {"left: the diagonal fails on dy", -50, -5, 20, 90, IP::LEFT},
        {"left-up", -50, -30, 20, 90, IP::LU},
        {"left-down", -50, 30, 20, 90, IP::LD},
        {"right-up", 50, -30, 20, 90, IP::RU},
        {"right-down", 40, 40, 20, 90, IP::RD},
        {"right", 60, 0, 20, 90, IP::RIGHT},
        {"up", 0, -60, 20, 90, IP::UP},
        {"down", 5, 60, 20, 90, IP::DOWN},
        {"too strong", -95, 0, 20, 90, IP::NONE},
        {"nothing with a minimum above 0", 0, 0, 1, 90, IP::NONE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        input.StopMovementRecognition();
        One({"M", {"RD", "RD", "RD"}, c.min, c.max, 0, 10, 1, 0, ""});
        EXPECT_EQ(input.MovementRecognitionInput(c.dx, c.dy, &device), c.expected != IP::NONE ? 1 : 0);
        EXPECT_EQ(input.GetMovementById(0)->m_nLastDirection, c.expected);
    }
    // Off, nothing is classified.
    input.SetRecognitionOn(0);
    EXPECT_EQ(input.MovementRecognitionInput(60, 0, &device), 0);
}

TEST_F(InputPlatFormTest, ARaisedFlagStaysUntilTheConsumerClearsIt)
{
    One({"Right", {"RIGHT"}, 20, 90, 0, 1, 0, 0, ""});
    EXPECT_EQ(input.MovementRecognitionInput(50, 0, &device), 1);
    EXPECT_EQ(device.m_Flags[INPUT_NB_BUTTONS + 0], 1);
    EXPECT_EQ(input.MovementRecognitionInput(-50, 0, &device), 1);   // LEFT: completes nothing
    EXPECT_EQ(device.m_Flags[INPUT_NB_BUTTONS + 0], 1);
    device.m_Flags[INPUT_NB_BUTTONS + 0] = 0;
    input.MovementRecognitionInput(-50, 0, &device);
    EXPECT_EQ(device.m_Flags[INPUT_NB_BUTTONS + 0], 0);
}

TEST_F(InputPlatFormTest, MovementsPastTheFortyFlagsNeverReport)
{
    // 25 templates: the 25th (id 24) would own flag 40, past the record's flags.
    std::vector<MovementTemplateIn> many(25, MovementTemplateIn{"M", {"RIGHT"}, 20, 90, 0, 1, 0, 0, ""});
    for (size_t i = 0; i < many.size(); ++i) many[i].name = "M" + std::to_string(i);
    Put("Many", many);
    ASSERT_TRUE(input.LoadMovementFile("Many"));
    input.SetRecognitionOn(1);
    input.DetectMovement(24, 1);
    EXPECT_NE(scope.console.Text().find("movement 24 lies past"), std::string::npos);
    InputDevice devices[2];   // a neighbour right after the record
    EXPECT_EQ(input.MovementRecognitionInput(50, 0, &devices[0]), 0);
    for (u8 f : devices[0].m_Flags) EXPECT_EQ(f, 0);
    EXPECT_EQ(devices[0].m_nStatus, INPUT_STATUS_NO_REMOTE);
    input.DetectMovement(23, 1);
    EXPECT_EQ(input.MovementRecognitionInput(50, 0, &devices[0]), 1);
    EXPECT_EQ(devices[0].m_Flags[INPUT_NB_FLAGS - 1], 1);
}

TEST_F(InputPlatFormTest, MatcherStartsOnlyOnTheFirstStepAndResetsOnAStrayOne)
{
    One({"Shake", {"LEFT", "RIGHT", "LEFT"}, 20, 90, 0, 5, 0, 0, ""});
    const IP::Movement& m = *input.GetMovementById(0);
    EXPECT_EQ(Stroke(IP::RIGHT), 0);
    EXPECT_EQ(m.m_Steps[1].m_bDone, 0);
    EXPECT_EQ(m.m_fStartTime, 0.0f);
    EXPECT_EQ(Stroke(IP::LEFT), 0);
    EXPECT_EQ(m.m_Steps[0].m_bDone, 1);
    EXPECT_EQ(Stroke(IP::LEFT), 0);   // RIGHT expected, LEFT belongs to the template: reset
    for (const IP::BasicMovement& s : m.m_Steps) EXPECT_EQ(s.m_bDone, 0);
    EXPECT_EQ(m.m_fStartTime, 0.0f);
    // A stroke the template does not hold changes nothing; a diagonal resets.
    Stroke(IP::LEFT);
    EXPECT_EQ(Stroke(IP::UP), 0);
    EXPECT_EQ(m.m_Steps[0].m_bDone, 1);
    EXPECT_EQ(Stroke(IP::RD), 0);
    EXPECT_EQ(m.m_Steps[0].m_bDone, 0);
    // The whole shake.
    Stroke(IP::LEFT);
    At(10.5);
    Stroke(IP::RIGHT);
    At(11.0);
    EXPECT_EQ(Stroke(IP::LEFT), 1);
    EXPECT_EQ(m.m_fStartTime, 0.0f);
}

TEST_F(InputPlatFormTest, MatcherSkipsDurationsAndStop)
{
    // UP DOWN UP DOWN, one skip: UP, UP, DOWN completes it.
    One({"UpDown", {"UP", "DOWN", "UP", "DOWN"}, 20, 90, 0, 5, 0, 1, ""});
    EXPECT_EQ(Stroke(IP::UP), 0);
    EXPECT_EQ(Stroke(IP::UP), 0);
    EXPECT_EQ(input.GetMovementById(0)->m_nSkipsUsed, 1);
    EXPECT_EQ(Stroke(IP::DOWN), 1);
    // Slower than max duration: the late stroke restarts it.
    One({"Quick", {"LEFT", "RIGHT"}, 20, 90, 0, 1, 0, 0, ""});
    Stroke(IP::LEFT);
    At(11.5);
    EXPECT_EQ(Stroke(IP::RIGHT), 0);
    for (const IP::BasicMovement& s : input.GetMovementById(0)->m_Steps) EXPECT_EQ(s.m_bDone, 0);
    // Faster than min duration: 0, the steps cleared, the start time kept.
    One({"Slow", {"LEFT", "RIGHT"}, 20, 90, 0.5f, 5, 0, 0, ""});
    At(20.0);
    Stroke(IP::LEFT);
    At(20.25);
    EXPECT_EQ(Stroke(IP::RIGHT), 0);
    const IP::Movement& slow = *input.GetMovementById(0);
    for (const IP::BasicMovement& s : slow.m_Steps) EXPECT_EQ(s.m_bDone, 0);
    EXPECT_FLOAT_EQ(slow.m_fStartTime, 20.0f);
    // Stop: progress and direction counts cleared, detect flags kept.
    Stroke(IP::LEFT);
    input.StopMovementRecognition();
    EXPECT_EQ(input.IsRecognitionOn(), 0);
    EXPECT_EQ(slow.m_bDetect, 1);
    EXPECT_EQ(slow.m_Steps[0].m_bDone, 0);
    EXPECT_EQ(slow.m_DirectionCount[IP::LEFT], 0);
    EXPECT_EQ(slow.m_fStartTime, 0.0f);
    input.SetRecognitionOn(1);
    EXPECT_EQ(input.MovementRecognitionInput(-50, 0, &device), 1);   // still enabled
}

} // namespace

} // namespace InputPlatFormZSuite
