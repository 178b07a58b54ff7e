// The developer screens: the save editor's nine lines, the gesture recorder's list of basic
// movements and its recording file, and the gesture tester's last recognised movement.
#include "Support/LogicTestEnv.h"
#include "Support/FakeClock.h"
#include "Shell/MovementRecorderLogicAgent.h"
#include "Shell/MovementTesterLogicAgent.h"
#include "Shell/SaveEditorLogicAgent.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "MovementWriters.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace DeveloperScreens_testSuite {

// One remote, the common cursor device; its gesture flags last one frame, as a read does.
class GestureRemote : public InputPlatForm_Z {
public:
    GestureRemote()
    {
        InputDevice d;
        // The single device is added as active. remote() reaches it as device 0.
        d.m_bActive = 1;
        AppendDevice(d);
    }
    // Only pointer 0 maps to a device; any other pointer gets -1.
    long GetPointerInputId(long p) override { return p == 0 ? 0 : -1; }
};

class DevEnv : public LogicTestEnv {
public:
    DevEnv()
    {
        // The screens need a game named "Main" to exist before they start.
        gm().AddGame(NewWorld("Main"), "Main", 1, 1, Name_Z("CameraAgent_Z"));
        input = new GestureRemote;
        gData.m_pInput = input;
        // The recorder and the tester each read their list of movements from these files; one of
        // the tester tests deletes its file.
        disc.Put("MOVEMENT/MvtRecWii.tmf", MovementFileText(RecorderMovements()));
        disc.Put("MOVEMENT/MvtTestWiiWii.tmf", MovementFileText(TesterMovements()));
    }
    ~DevEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (agent.IsValid()) sm->RemoveAgent(agent);
        agent = ABC_AgentHdl();
        // The global input is cleared before the remote is deleted, so no pointer to the freed
        // device is left in gData.
        gData.m_pInput = nullptr;
        delete input;
    }
    template <class A> A& Start(const char* cls)
    {
        agent = sm->NewAgent(Name_Z(cls), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
        A& a = *static_cast<A*>(agent.GetPtr());
        // Start calls PrepareGame itself. The save editor test that skips it builds the agent by
        // hand instead.
        a.PrepareGame();
        return a;
    }
    // Frames until the fade-in has started the screen.
    void UntilRunning(BaseLogicAgent_Z& a)
    {
        // The loop stops after 120 frames at most, so a screen that never starts fails the check
        // instead of hanging.
        for (int i = 0; i < 120 && (!a.IsRunning() || menu().IsFadeRunning()); ++i) Step();
        EXPECT_TRUE(a.IsRunning());
    }
    InputDevice& remote() { return *input->GetDevice(0); }
    // One frame as the main loop runs it: the remote read (gesture flags of this frame, a stroke
    // when asked), the script input manager, the agents, then the updater's drawing.
    void Step(short dx = 0, short dy = 0)
    {
        // Only the gesture flags are cleared, not the buttons. A recognised movement is seen for
        // one frame, while B stays held across frames set by HoldB.
        for (int g = INPUT_NB_BUTTONS; g < INPUT_NB_FLAGS; ++g) remote().m_Flags[g] = 0;
        if (dx || dy) input->MovementRecognitionInput(dx, dy, &remote());
        gData.m_pScriptInputManager->Update(FRAME);
        Frame();
        // The text list is cleared after the agents run and before the updater draws, so after
        // Step it holds only the updater's drawing for this frame.
        texts().clear();
        if (auto* u = dynamic_cast<AgentUpdaterManipulator*>(Updater())) u->Update(FRAME);
    }
    BaseObject_Z* Updater()
    {
        // Each of the three screen classes has its own updater. Any other agent gives nullptr, and
        // then Step draws nothing.
        if (auto* r = dynamic_cast<MovementRecorderLogicAgent*>(agent.GetPtr())) return r->GetUpdater().GetPtr();
        if (auto* e = dynamic_cast<SaveEditorLogicAgent*>(agent.GetPtr())) return e->GetUpdater().GetPtr();
        if (auto* t = dynamic_cast<MovementTesterLogicAgent*>(agent.GetPtr())) return t->GetUpdater().GetPtr();
        return nullptr;
    }
    std::vector<GameTestRenderer::Text>& texts() { return static_cast<GameTestRenderer*>(gData.m_pRenderer)->texts; }
    const GameTestRenderer::Text* Drawn(const std::string& text)
    {
        // The first text with exactly that string is returned, or nullptr when nothing matched.
        for (const GameTestRenderer::Text& t : texts())
            if (t.text == text) return &t;
        return nullptr;
    }
    void HoldB(bool held)
    {
        // 0xFF marks the button held and 0 released. The change is seen by the frame that Step
        // then runs.
        remote().m_Flags[INPUT_BUTTON_B] = held ? 0xFF : 0;
        Step();
    }

    GestureRemote* input = nullptr;
    ABC_AgentHdl agent;
};

// The colours must match exactly, component by component, with no tolerance.
bool Same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f), kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// ---- Save editor ------------------------------------------------------------------------

TEST(SaveEditor, NineRowsOfTheCurrentProfileFirstRedOthersWhite)
{
    DevEnv env;
    // Slot index 1 is shown as "Profile 2".
    env.record().SetCurrentSlotIndex(1);
    // Byte 7 of the slot holds the star count shown on the second row.
    env.record().GetSlot(1).Set8(7, 12);    // stars
    env.record().GetSlot(1).SetStarted(1);
    env.record().GetSlot(1).SetModeAvailable(SaveSlot::MODE_STORY, 1);
    env.Start<SaveEditorLogicAgent>("SaveEditorLogicAgent");
    env.Step();
    const struct {
        const char* text;
        float y;
        bool red;
    } rows[] = {{"Current profile : Profile 2", 40, true},   {"Stars : 12", 48, false},
                {"Gears : 0", 56, false},                     {"Presents : 0", 64, false},
                {"Keys : 0", 72, false},                      {"Train state : Never talken", 80, false},
                {"GameModeAvailable [Story] : yes", 88, false}, {"GameSuccess [[1.1] Seed] : no", 96, false},
                {"Started : yes", 104, false}};
    // There are exactly nine lines, all at x 40. They run from y 40 down in steps of 8 to y 104,
    // and only the first is red.
    ASSERT_EQ(env.texts().size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        const GameTestRenderer::Text& t = env.texts()[i];
        EXPECT_EQ(t.text, rows[i].text) << i;
        EXPECT_EQ(t.at.x, 40.0f) << i;
        EXPECT_EQ(t.at.y, rows[i].y) << i;
        EXPECT_TRUE(Same(t.colour, rows[i].red ? kRed : kWhite)) << i;
    }
}

TEST(SaveEditor, OutOfRangeValuesPrintErrorAndChangesShowAtOnce)
{
    DevEnv env;
    // The current-profile line for slot index 3 prints "Error".
    env.record().SetCurrentSlotIndex(3);     // no profile: "Error", the fourth slot shown
    // Train state 3 is outside the names the editor knows, so it too prints "Error".
    env.record().GetSlot(3).Set8(5, 3);      // train state 3
    env.Start<SaveEditorLogicAgent>("SaveEditorLogicAgent");
    env.Step();
    EXPECT_NE(env.Drawn("Current profile : Error"), nullptr);
    EXPECT_NE(env.Drawn("Train state : Error"), nullptr);
    // The value is changed after drawing has started and shows on the very next frame, so the
    // editor reads the slot on each frame.
    env.record().GetSlot(3).Set8(10, 4);     // keys, read again next frame
    env.Step();
    EXPECT_NE(env.Drawn("Keys : 4"), nullptr);
    // The game enum gives "Unknown" for -1 and "Error" for 12, while mode 5 has the name "Video".
    EXPECT_STREQ(SaveEditorLogicAgent::EnumToString(SaveEditorLogicAgent::ENUM_GAME, -1), "Unknown");
    EXPECT_STREQ(SaveEditorLogicAgent::EnumToString(SaveEditorLogicAgent::ENUM_GAME, 12), "Error");
    EXPECT_STREQ(SaveEditorLogicAgent::EnumToString(SaveEditorLogicAgent::ENUM_MODE, 5), "Video");
}

TEST(SaveEditor, NothingDrawnBeforePrepareAndLeavingWritesTheSave)
{
    DevEnv env;
    env.agent = env.sm->NewAgent(Name_Z("SaveEditorLogicAgent"), nullptr);
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl(env.agent));
    // Without PrepareGame the editor draws nothing.
    env.Step();
    EXPECT_TRUE(env.texts().empty());
    auto& editor = *static_cast<SaveEditorLogicAgent*>(env.agent.GetPtr());
    editor.PrepareGame();
    // The save file is removed first, so its size below can only come from what ResetInGameManager
    // writes.
    std::filesystem::remove(env.SavePath());
    editor.ResetInGameManager();
    // Leaving writes SaveData::SIZE plus 4 bytes.
    EXPECT_EQ(env.SaveBytes().size(), size_t(SaveData::SIZE + 4));
}

// ---- Gesture recorder -------------------------------------------------------------------

TEST(MovementRecorder, ThreeLeftsAndAnUpListedDiagonalsNever)
{
    DevEnv env;
    auto& rec = env.Start<MovementRecorderLogicAgent>("MovementRecorderLogicAgent");
    env.UntilRunning(rec);
    ASSERT_TRUE(rec.IsRecordingFileOpen());
    env.Step();
    EXPECT_NE(env.Drawn("Hold B to record"), nullptr);
    EXPECT_NE(env.Drawn("Hold A to test"), nullptr);
    ASSERT_NE(env.Drawn("Basic movements :"), nullptr);
    // The list sits in a column at x 350; later rows are picked out by this x.
    EXPECT_EQ(env.Drawn("Basic movements :")->at.x, 350.0f);
    // Detection: the straight four on, the diagonals off; "TEST" added empty.
    for (const char* name : {"LEFT", "RIGHT", "UP", "DOWN"})
        EXPECT_EQ(env.input->GetMovement(Name_Z(name))->m_bDetect, 1) << name;
    for (const char* name : {"LU", "LD", "RU", "RD"}) {
        InputPlatForm_Z::Movement* m = env.input->GetMovement(Name_Z(name));
        EXPECT_EQ(m->m_bDetect, 0) << name;
        EXPECT_EQ(m->m_nMinAmplitude, 5);
        EXPECT_EQ(m->m_nMaxAmplitude, 300);
        EXPECT_EQ(m->m_fMaxDuration, 3.0f);
    }
    // The total of 9 counts the eight directions and the empty "TEST".
    EXPECT_EQ(env.input->GetNbMovement(), 9);

    env.HoldB(true);
    // Holding B turns recognition on; releasing it turns recognition off again.
    EXPECT_EQ(env.input->IsRecognitionOn(), 1);
    EXPECT_NE(env.Drawn("/!\\ RECORDING /!\\"), nullptr);
    for (int i = 0; i < 3; ++i) {
        // Each stroke is followed by a quiet frame, so the one-frame gesture flag is cleared
        // before the next stroke.
        env.Step(-60, 0);
        env.Step();
    }
    env.Step(-50, 50);      // a diagonal stroke: its detection is off
    env.Step();
    env.Step(0, -60);
    env.HoldB(false);
    EXPECT_EQ(env.input->IsRecognitionOn(), 0);
    const float ys[] = {50, 58, 66, 74};
    const char* names[] = {"LEFT", "LEFT", "LEFT", "UP"};
    std::vector<const GameTestRenderer::Text*> list;
    for (const GameTestRenderer::Text& t : env.texts())
        if (t.at.x == 350.0f && t.at.y >= 50.0f) list.push_back(&t);
    ASSERT_EQ(list.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The rows are drawn in the order recorded, from y 50 in steps of 8, in light blue. The
        // diagonal stroke is absent.
        EXPECT_EQ(list[i]->text, names[i]);
        EXPECT_EQ(list[i]->at.y, ys[i]);
        EXPECT_TRUE(Same(list[i]->colour, Color(0.0f, 0.5f, 1.0f, 1.0f)));
    }
    EXPECT_EQ(rec.GetRecordedMovement().m_Steps.GetSize(), 4);
}

TEST(MovementRecorder, RecordingFileAppendedNeverCutRestartEmptiesTheListLevelEndCloses)
{
    DevEnv env;
    // The file already holds one line before recording starts.
    const auto file = env.disc.Put("MOVEMENT/test.tmf", "Movement kept {LEFT} 5 300 0 3 0 0\r\n");
    auto& rec = env.Start<MovementRecorderLogicAgent>("MovementRecorderLogicAgent");
    env.UntilRunning(rec);
    ASSERT_TRUE(rec.IsRecordingFileOpen());
    env.HoldB(true);
    env.Step(-60, 0);
    EXPECT_EQ(rec.GetRecordedMovement().m_Steps.GetSize(), 1);
    String_Z<128> name;
    name = "test";
    // Restarting the recording with a new name empties the list: it goes from 1 step to 0.
    EXPECT_TRUE(rec.StartMovementRecording(name));
    EXPECT_EQ(rec.GetRecordedMovement().m_Steps.GetSize(), 0);
    rec.ResetInGameManager();
    EXPECT_FALSE(rec.IsRecordingFileOpen());
    // After the level ends the file still holds exactly its earlier line; opening it did not
    // truncate it.
    EXPECT_EQ(TempDisc::Slurp(file), "Movement kept {LEFT} 5 300 0 3 0 0\r\n");
}

TEST(MovementRecorder, NameLeavingTheMovementFolderRefusedRequestTextKept)
{
    DevEnv env;
    auto& rec = env.Start<MovementRecorderLogicAgent>("MovementRecorderLogicAgent");
    env.UntilRunning(rec);
    env.HoldB(true);
    env.Step(-60, 0);
    String_Z<128> name;
    // '>' separates folders in these paths, so "..>escaped" would lead out of the movement folder.
    // The name is refused and no file is created outside.
    name = "..>escaped";
    EXPECT_FALSE(rec.StartMovementRecording(name));
    EXPECT_FALSE(std::filesystem::exists(env.disc.Disc() / "escaped.tmf"));
    EXPECT_FALSE(rec.IsRecordingFileOpen());
    // The list is kept and still grows, but only the request is drawn.
    env.Step();
    // The steps recorded before the refusal are kept and the list grows to 2. Only the request
    // text is drawn, at (10, 230) in black.
    env.Step(-60, 0);
    EXPECT_EQ(rec.GetRecordedMovement().m_Steps.GetSize(), 2);
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts()[0].text, MovementRecorderLogicAgent::REQUEST_TEXT);
    EXPECT_EQ(env.texts()[0].at.x, 10.0f);
    EXPECT_EQ(env.texts()[0].at.y, 480.0f - 250.0f);
    EXPECT_TRUE(Same(env.texts()[0].colour, Color(0.0f, 0.0f, 0.0f, 1.0f)));
}

// ---- Gesture tester ---------------------------------------------------------------------

TEST(MovementTester, FirstMovementRecognisedGivesIndex0AndItsTimeSecondDetectsNothing)
{
    DevEnv env;
    FakeClock clock;
    auto& tester = env.Start<MovementTesterLogicAgent>("MovementTesterLogicAgent");
    // Before the screen is running, no movement has been recognised yet, which reads as -1.
    EXPECT_EQ(tester.GetLastDetectedMovement(), -1);
    env.UntilRunning(tester);
    ASSERT_EQ(env.input->GetNbMovement(), 2);
    EXPECT_EQ(env.input->IsRecognitionOn(), 1);
    // The tester file holds two movements: the first is detected, the second turned off.
    EXPECT_EQ(env.input->GetMovementById(0)->m_bDetect, 1);
    EXPECT_EQ(env.input->GetMovementById(1)->m_bDetect, 0);
    // The second movement (right then left) changes nothing: its detection is off.
    env.Step(60, 0);
    env.Step();
    EXPECT_EQ(tester.GetLastDetectedMovement(), -1);
    // Advancing the fake clock moves GetAbsoluteTime past 1.9 s, as checked below, so the recorded
    // detection time can be told apart from zero.
    clock.Advance(2000000000);
    const f32 when = GetAbsoluteTime();
    env.Step(-60, 0);
    EXPECT_EQ(tester.GetLastDetectedMovement(), 0);
    // The time recorded is GetAbsoluteTime of the frame in which the left stroke was recognised.
    EXPECT_EQ(tester.GetLastDetectionTime(), when);
    EXPECT_GT(when, 1.9f);
}

TEST(MovementTester, WithoutAMovementFileNoFadeAndNoStart)
{
    DevEnv env;
    // Without the tester's movement file the screen starts no fade and never runs, and recognition
    // stays off through 60 frames.
    std::filesystem::remove(env.disc.Disc() / "MOVEMENT" / "MvtTestWiiWii.tmf");
    auto& tester = env.Start<MovementTesterLogicAgent>("MovementTesterLogicAgent");
    EXPECT_FALSE(env.menu().IsFadeRunning());
    for (int i = 0; i < 60; ++i) env.Step();
    EXPECT_FALSE(tester.IsRunning());
    EXPECT_EQ(env.input->IsRecognitionOn(), 0);
}

} // namespace DeveloperScreens_testSuite
