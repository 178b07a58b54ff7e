// Background loading: the stream game agents show one reused hourglass on the overlay while
// a big file streams in background-read mode, tell the level and logic agents at the end,
// and the cut-scene variant reports to the level agent; the hourglass's frames, its picture
// and its stillness while the stream waits.
#include "Support/LogicTestEnv.h"
#include "Actors/RTCStreamGameAgent_Z.h"
#include "Actors/StreamGameAgent_Z.h"
#include "Hud/Hourglass.h"
#include "Core/StreamFile_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Render/Material_Z.h"
#include "BigFileWriter.h"
#include "SoundWriters.h"
#include "Dvd.h"
#include "HostDisc.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Hourglass_testSuite {

// Logs the materials made active and the 2D quads drawn with them.
class DrawLog : public GameTestRenderer {
public:
    // The renderer calls this before drawing with a material; the handle is kept so Draw2DQuad can
    // label each quad with that material's registered name.
    void SetActiveMaterial(Material_ZHdl m) override { active = m; }
    // Each quad becomes one text line holding the material name, both corners, the first UV's x,
    // the first colour's x and the depth, so changing this format changes every expected string in
    // the tests below.
    void Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f&, const Vec3f& c, const Vec3f&,
                    f32 depth) override
    {
        // snprintf cuts a longer line to 160 bytes rather than writing past the buffer.
        char line[160];
        snprintf(line, sizeof(line), "%s (%g,%g)-(%g,%g) uv %g c %g z %g", Name(active), p0.x, p0.y, p1.x, p1.y,
                 uv0.x, c.x, depth);
        quads.push_back(line);
    }
    // A linear search over the pairs AddPicture registered, matched on the material's raw pointer;
    // a material that was never registered prints as "?".
    const char* Name(const Material_ZHdl& m) const
    {
        for (const auto& [material, name] : names)
            if (material == m.GetPtr()) return name.c_str();
        return "?";
    }
    // The material set most recently, read by Draw2DQuad for the name.
    Material_ZHdl active;
    // Pairs of raw material pointer and picture name, filled by LoadEnv::AddPicture.
    std::vector<std::pair<const void*, std::string>> names;
    // One formatted line per quad; LoadFrame clears it before each overlay draw, so it holds only
    // the latest frame's quads.
    std::vector<std::string> quads;
};

// Records message 177.
class LoadLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(LoadLogic, BaseLogicAgent_Z)
public:
    // DeclareClass lists OnLoaded as the agent's behaviour; the environment calls InitClass before
    // registering the class and CleanClass in its destructor.
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<LoadLogic>({&LoadLogic::OnLoaded}); }
    int OnLoaded(behavior_state_type call, ABC_Behavior* b)
    {
        // Behave calls the lambda once per step: the condition step asks whether the loaded
        // message is waiting, and the action step counts it.
        return Behave(&LoadLogic::OnLoaded, call, b, {}, [this](int value) -> int {
            if (value == BEHAVIOR_STEP_CONDITION) return Message(MSG_BIGFILE_LOADED);
            // Steps other than condition and action have no code here.
            if (value != BEHAVIOR_STEP_ACTION) return BEHAVIOR_NO_CODE;
            ++loaded;
            // Flushing consumes the message; without it the condition would stay true and each
            // later cycle would count the same load again.
            FlushMessage(MSG_BIGFILE_LOADED);
            return 1;
        });
    }
    // Number of loaded messages handled; the tests expect one per finished big file.
    int loaded = 0;
};

// Sets up a quad-logging renderer, the pictures the hourglass draws, a logic agent that counts
// loaded messages, and background-read mode; the destructor undoes these so one test leaves no
// state for the next.
class LoadEnv : public LogicTestEnv {
public:
    // With false the BACKGROUND picture is never made, so only the hourglass frame can be drawn.
    explicit LoadEnv(bool background = true)
    {
        // On the virtual clock a read in flight ends when the drive is asked for its status (see
        // EndReads) instead of in real time.
        HostConfig().virtualClock = true;
        DVDInit();
        delete gData.m_pRenderer;
        draw = new DrawLog;
        // The logging renderer replaces the existing one and is sized 640 by 480, which is why the
        // background quad spans (0,0)-(640,480).
        gData.m_pRenderer = draw;
        draw->Init(640, 480);
        draw->InitViewport(1);
        // A material manager is made only when none exists, and the destructor deletes only a
        // manager made here.
        if (!gData.m_pMaterialManager) {
            materials = new MaterialManager_Z;
            gData.m_pMaterialManager = materials;
        }
        if (background) AddPicture("BACKGROUND");
        // Eight frame pictures, HOURGLASS1 to HOURGLASS8, matching the 1 to 8 frame cycle the
        // first test expects.
        for (int i = 1; i <= 8; ++i) AddPicture(("HOURGLASS" + std::to_string(i)).c_str());
        LoadLogic::InitClass();
        cm().Register<LoadLogic>("LoadLogic", "BaseLogicAgent_Z");
        agents.push_back(sm->NewAgent(Name_Z("LoadLogic"), nullptr));
        // The logic agent set here is the one that receives the loaded message when a file ends,
        // which Logic() reads back.
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agents.back()));
        // The big-file modes are saved for the destructor; SetBFModes(1, 0) then turns on the
        // background-read mode the hourglass needs to update and draw.
        readMode = cm().GetReadMode();
        writeMode = cm().GetWriteMode();
        cm().SetBFModes(1, 0);
        // One cycle at zero time so the new agent runs once before a test opens a file.
        sm->Cycle(0.0f);
    }
    ~LoadEnv()
    {
        // Drive conditions a test queued are cleared so they do not carry into the next test.
        HostDiscClearConditions();
        cm().CloseBigFile();
        cm().SetBFModes(readMode, writeMode);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        for (ABC_AgentHdl& a : agents) sm->RemoveAgent(a);
        agents.clear();
        LoadLogic::CleanClass();
        pictures.clear();
        // Only a manager this environment created is detached and deleted; one that already
        // existed stays in place.
        if (materials) {
            gData.m_pMaterialManager = nullptr;
            delete materials;
        }
    }
    // Each picture is a material animation wrapping one material of the same name, added to the
    // material manager; the material's pointer is logged so DrawLog can print the name.
    void AddPicture(const char* name)
    {
        MaterialAnim_ZHdl anim = New<MaterialAnim_ZHdl>("MaterialAnim", name);
        Material_ZHdl m = New<Material_ZHdl>("Material", name);
        anim->SetMaterial(m);
        gData.m_pMaterialManager->AddMaterialAnim(anim);
        draw->names.push_back({m.GetPtr(), name});
        // Keeping the handle holds the animation until the destructor clears the list.
        pictures.push_back(anim);
    }
    // A big file of n blocks of one small record each.
    void PutBigFile(const char* name, int blocks)
    {
        // Each block carries one sound record named after the file plus its index, e.g. ONE0 to
        // ONE129 for 130 blocks.
        BigFileWriter w(2048);
        for (int i = 0; i < blocks; ++i) {
            SoundRecord r;
            r.adpcm = EncodeAdpcm(MakeTone(400.0f, 9000.0f, 14, 32000));
            PayloadWriter p;
            const std::string object = std::string(name) + std::to_string(i);
            WriteSound(p, object, r);
            // An ASSERT failing here returns from PutBigFile only, not from the test that called
            // it.
            ASSERT_TRUE(w.Add("Sound", object, p));
            w.EndBlock();
        }
        const std::vector<uint8_t> bytes = w.Bytes();
        // The file goes on the test disc as the name plus ".DBR"; tests open it by a differently
        // cased name, e.g. "One" for ONE.DBR.
        disc.Put(std::string(name) + ".DBR", std::string(bytes.begin(), bytes.end()));
    }
    // Null when there is no stream agent or it is not a StreamGameAgent_Z.
    StreamGameAgent_Z* Agent() { return dynamic_cast<StreamGameAgent_Z*>(sm->GetStreamAgent().GetPtr()); }
    // Null without such an agent, so callers check the result before use.
    Hourglass* Glass() { return Agent() ? (Hourglass*)Agent()->GetHourglass() : nullptr; }
    // The overlay is viewport 4 of the logging renderer.
    Viewport_Z& Overlay() { return *draw->GetViewport(4); }
    // Registration is checked by scanning the overlay's manipulators for this exact pointer.
    bool OnOverlay(Hourglass* h)
    {
        for (s32 i = 0; i < Overlay().GetNbManip(); ++i)
            if (Overlay().GetManip(i).GetPtr() == h) return true;
        return false;
    }
    // One frame: the drive's reads end, the agents, the active stream and hourglass (as the
    // activable manager runs them), then the overlay's drawing.
    void LoadFrame()
    {
        StreamAgent_Z* a = Agent();
        StreamFile_Z* f = a ? (StreamFile_Z*)a->GetStreamFile() : nullptr;
        // Reads end first, so the cycle and the stream's heartbeat see the data that arrived
        // during this frame.
        EndReads();
        sm->Cycle(FRAME);
        // The stream and the hourglass get a heartbeat only while active, as the activable manager
        // would run them; an inactive hourglass therefore keeps its frame.
        if (f && f->IsActive()) f->Heartbeat(FRAME);
        if (Hourglass* h = Glass(); h && h->IsActive()) h->Heartbeat(FRAME);
        // Cleared right before the overlay draws, so quads holds only this frame's drawing.
        draw->quads.clear();
        for (s32 i = 0; i < Overlay().GetNbManip(); ++i)
            if (ManipulatorDraw_Z* m = Overlay().GetManip(i)) m->Draw(&Overlay());
    }
    // The read in flight ends (on the virtual clock, asking the drive runs it); a drive held
    // in a condition is asked a bounded number of times.
    void EndReads()
    {
        StreamAgent_Z* a = Agent();
        StreamFile_Z* f = a ? (StreamFile_Z*)a->GetStreamFile() : nullptr;
        // At most 1000 status queries per call, so a drive held in a condition cannot loop
        // forever; without a stream file nothing is asked.
        for (int i = 0; f && i < 1000 && f->GetStream().IsTransferring(); ++i) DVDGetDriveStatus();
    }
    // The first agent added, in the constructor, is the LoadLogic one.
    LoadLogic& Logic() { return *static_cast<LoadLogic*>(agents.front().GetPtr()); }

    DrawLog* draw = nullptr;
    MaterialManager_Z* materials = nullptr;
    std::vector<MaterialAnim_ZHdl> pictures;
    std::vector<ABC_AgentHdl> agents;
    // The big-file modes from before the test, restored by the destructor.
    u8 readMode = 0, writeMode = 0;
};

TEST(Hourglass, OneHourglassShowsEveryFrameInTurnWhileTwoFilesLoad)
{
    LoadEnv env;
    // The shared static is set in each test so its timing does not depend on an earlier test; with
    // it the first heartbeat moves frame 0 to frame 1, as the drawing test shows.
    Hourglass::m_fTimeUntilChange = -1.0f;
    // 130 blocks keep the first load going for at least ten frame changes; 20 blocks keep the
    // second short.
    env.PutBigFile("ONE", 130);
    env.PutBigFile("TWO", 20);
    // Opening the file creates the stream agent and its hourglass at once, so Glass() can be
    // checked right after.
    env.cm().OpenBigFile("One", Name_Z("StreamGameAgent_Z"));
    Hourglass* glass = env.Glass();
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->IsActive());
    EXPECT_EQ(glass->GetDrawOrder(), -100);
    EXPECT_TRUE(env.OnOverlay(glass));
    EXPECT_EQ(glass->GetOwner().GetPtr(), env.Agent());
    EXPECT_EQ(glass->GetFrame(), 0);

    // The frame changes every 0.2 s (12 frames at 60 Hz), 1 to 8 then 1 again.
    std::vector<s32> frames;
    std::vector<int> changedAt;
    int frame = 0;
    // The 400-frame cap ends the loop even if the load never finishes; a frame is logged only when
    // it differs from the last one logged, together with the frame index where it changed.
    for (; frame < 400 && env.cm().IsLoadingBigFile(); ++frame) {
        env.LoadFrame();
        if (frames.empty() || frames.back() != glass->GetFrame()) {
            frames.push_back(glass->GetFrame());
            changedAt.push_back(frame);
        }
    }
    ASSERT_GE(frames.size(), 10u);
    EXPECT_EQ(std::vector<s32>(frames.begin(), frames.begin() + 10), (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
    // Worked number: 0.2 s at 60 Hz is 12 frames; the tolerance of 1 allows a change to fall one
    // frame early or late.
    for (size_t i = 1; i < 10; ++i) EXPECT_NEAR(changedAt[i] - changedAt[i - 1], 12, 1) << i;

    // The end: hourglass off, picture frozen, 177 to the logic agent (and the level agent).
    for (int i = 0; i < 10 && glass->IsActive(); ++i) env.LoadFrame();
    EXPECT_FALSE(glass->IsActive());
    EXPECT_FALSE(env.OnOverlay(glass));
    EXPECT_NE(env.draw->GetFlags() & RENDERER_FLAG_FROZEN, 0u);
    // One more frame lets the logic agent's behaviour handle the loaded message sent at the end.
    env.LoadFrame();
    EXPECT_EQ(env.Logic().loaded, 1);

    // The second file: the same agent and hourglass, which goes on from its frame.
    const s32 last = glass->GetFrame();
    env.cm().CloseBigFile();
    env.cm().OpenBigFile("Two", Name_Z("StreamGameAgent_Z"));
    EXPECT_EQ(env.Glass(), glass);
    EXPECT_TRUE(glass->IsActive());
    EXPECT_TRUE(env.OnOverlay(glass));
    EXPECT_NE(env.draw->GetFlags() & RENDERER_FLAG_UNFREEZE, 0u);
    EXPECT_EQ(glass->GetFrame(), last);
    for (int i = 0; i < 60 && glass->IsActive(); ++i) env.LoadFrame();
    EXPECT_FALSE(glass->IsActive());
    env.LoadFrame();
    EXPECT_EQ(env.Logic().loaded, 2);
}

TEST(Hourglass, DrawsTheBackgroundAndItsFrameOnlyInBackgroundReadMode)
{
    LoadEnv env;
    Hourglass::m_fTimeUntilChange = -1.0f;
    env.PutBigFile("ONE", 60);
    env.cm().OpenBigFile("One", Name_Z("StreamGameAgent_Z"));
    Hourglass* glass = env.Glass();
    ASSERT_NE(glass, nullptr);
    // Before the first frame change only the background.
    env.draw->quads.clear();
    glass->Draw(&env.Overlay());
    EXPECT_EQ(env.draw->quads, std::vector<std::string>{"BACKGROUND (0,0)-(640,480) uv 0.01 c 0.5 z 1"});
    env.LoadFrame();
    // After one heartbeat frame 1 is drawn as a 95 by 95 quad, (33,353)-(128,448), over the
    // full-screen background at the same depth.
    EXPECT_EQ(env.draw->quads, (std::vector<std::string>{"BACKGROUND (0,0)-(640,480) uv 0.01 c 0.5 z 1",
                                                          "HOURGLASS1 (33,353)-(128,448) uv 0.01 c 0.5 z 1"}));

    // Outside background-read mode: registered but neither updated nor drawn.
    env.cm().SetBFModes(0, 0);
    const s32 now = glass->GetFrame();
    for (int i = 0; i < 30; ++i) env.LoadFrame();
    // Either the hourglass is still registered, or loading has ended and taken it off.
    EXPECT_TRUE(env.OnOverlay(glass) || !env.cm().IsLoadingBigFile());
    EXPECT_TRUE(env.draw->quads.empty());
    // No heartbeat ran while the mode was off, so the frame has not moved.
    EXPECT_EQ(glass->GetFrame(), now);

}

TEST(Hourglass, WithoutABackgroundOnlyTheFrameIsDrawn)
{
    LoadEnv env(false);
    Hourglass::m_fTimeUntilChange = -1.0f;
    // A short file of ten blocks; only the first frame's drawing is checked.
    env.PutBigFile("ONE", 10);
    env.cm().OpenBigFile("One", Name_Z("StreamGameAgent_Z"));
    env.LoadFrame();
    EXPECT_EQ(env.draw->quads, std::vector<std::string>{"HOURGLASS1 (33,353)-(128,448) uv 0.01 c 0.5 z 1"});
}

TEST(Hourglass, StaysOnItsFrameWhileTheStreamWaitsForTheDrive)
{
    LoadEnv env;
    Hourglass::m_fTimeUntilChange = -1.0f;
    env.PutBigFile("ONE", 80);
    env.cm().OpenBigFile("One", Name_Z("StreamGameAgent_Z"));
    Hourglass* glass = env.Glass();
    ASSERT_NE(glass, nullptr);
    // Worked number: the first heartbeat shows frame 1, twelve frames later frame 2, so after 15
    // frames the frame is 2.
    for (int i = 0; i < 15; ++i) env.LoadFrame();
    EXPECT_EQ(glass->GetFrame(), 2);
    // The read in flight ends before the condition is queued, so the stream is left waiting on the
    // drive for its next read.
    env.EndReads();
    // From here on the drive reports a wrong disk until the conditions are cleared below.
    HostDiscQueueCondition(DVD_STATE_WRONG_DISK, -1.0f);
    for (int i = 0; i < 60; ++i) env.LoadFrame();       // 1 s waiting: still
    EXPECT_EQ(glass->GetFrame(), 2);
    EXPECT_TRUE(glass->IsActive());
    // Two quads: the background and the current frame.
    EXPECT_EQ(env.draw->quads.size(), 2u);              // and still drawn
    HostDiscClearConditions();
    for (int i = 0; i < 40; ++i) env.LoadFrame();
    // Forty frames after the drive recovers is more than one 12-frame change.
    EXPECT_GT(glass->GetFrame(), 2);
}

// A file that cannot be read ends in an abort: the hourglass must not stay on the screen.
TEST(Hourglass, AnAbortedLoadTakesTheHourglassOff)
{
    LoadEnv env;
    // No file of this name was put on the disc, so the load cannot be read.
    env.cm().OpenBigFile("Missing", Name_Z("StreamGameAgent_Z"));
    Hourglass* glass = env.Glass();
    ASSERT_NE(glass, nullptr);
    for (int i = 0; i < 20 && env.cm().IsLoadingBigFile(); ++i) env.LoadFrame();
    // One frame after loading stops, for the hourglass to go off.
    env.LoadFrame();
    EXPECT_FALSE(env.cm().IsLoadingBigFile());
    EXPECT_FALSE(glass->IsActive());
    EXPECT_FALSE(env.OnOverlay(glass));
}

TEST(Hourglass, CutSceneFilesShowNoHourglassDuringAGameAndAlwaysTellTheLevelAgent)
{
    LoadEnv env;
    // Three blocks, so each cut-scene load is short.
    env.PutBigFile("RTC", 3);
    struct Case { const char* what; bool gameRunning; bool shown; };
    for (const Case& c : {Case{"between games", false, true}, Case{"during a game", true, false}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a closed file, so opening creates a fresh cut-scene agent.
        env.cm().CloseBigFile();
        // Starting the game time puts a game in progress, in which the cut-scene agent shows no
        // hourglass.
        if (c.gameRunning) env.Logic().InitGameTime();
        // The frozen flag is cleared so the check after End reflects only this case.
        env.draw->DisableFlag(RENDERER_FLAG_FROZEN);
        env.cm().OpenBigFile("Rtc", Name_Z("RTCStreamGameAgent_Z"));
        auto* agent = dynamic_cast<RTCStreamGameAgent_Z*>(env.sm->GetStreamAgent().GetPtr());
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->IsHourglassShown(), c.shown);
        Hourglass* glass = agent->GetHourglass();
        EXPECT_EQ(glass && glass->IsActive() && env.OnOverlay(glass), c.shown);
        // The end, as message 90 makes it: 136 to the level agent in both cases.
        agent->End();
        EXPECT_EQ(agent->IsHourglassShown(), 0);
        // End freezes the renderer only in the case where the hourglass was shown.
        EXPECT_EQ((env.draw->GetFlags() & RENDERER_FLAG_FROZEN) != 0, c.shown);
        EXPECT_TRUE(env.level().FlushMessage(MSG_RTC_DYN_LOAD));
        // Error sends the same message to the level agent as End.
        agent->Error();
        EXPECT_TRUE(env.level().FlushMessage(MSG_RTC_DYN_LOAD));
        // Lets any load still running finish before the next case closes the file.
        for (int i = 0; i < 10 && env.cm().IsLoadingBigFile(); ++i) env.LoadFrame();
    }
}

} // namespace Hourglass_testSuite
