// The start-up chain: the logo sequence (registration, timing, fades, loading in and out of
// read mode, skipped logos), then the common level, which goes on to the title or the save
// screen without a fade, and the empty agent's start.
#include "Support/LogicTestEnv.h"
#include "Shell/CommonLogicAgent.h"
#include "Shell/EmptyLogicAgent.h"
#include "Shell/LogoLogicAgent.h"
#include "BigFileWriter.h"
#include "RenderWriters.h"
#include "Core/BigFile_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace LogoLogicAgent_testSuite {

// The pictures of the given logo paths ("DB:>DATA>LOAD>VGA_LOGO0.TGA" ...) in the loaded list,
// as their big files leave them.
void LoadLogoPictures(ClassManager_Z& cm, const std::vector<std::string>& names)
{
    BigFileWriter writer(0x10000);
    for (const std::string& name : names) {
        PayloadWriter payload;
        WriteBitmap(payload, name, MakeBitmap(13, 8, 8, std::vector<RenderRgba>(64, RenderRgba{200, 10, 10, 255})));
        ASSERT_TRUE(writer.Add("Bitmap", name, payload));
    }
    std::vector<uint8_t> bytes = writer.Bytes();
    u32 blockSize = 0;
    ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
    const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
    ASSERT_TRUE(cm.BeginLoadBigFile("LOGOS.DBR"));
    for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm.LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
    cm.EndLoadBigFile();
}

std::string LogoPicture(int i) { return "DB:>DATA>LOAD>VGA_LOGO" + std::to_string(i) + ".TGA"; }

class LogoEnv : public LogicTestEnv {
public:
    LogoEnv()
    {
        agent = sm->NewAgent(Name_Z("LogoLogicAgent"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
    }
    ~LogoEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (agent.IsValid()) sm->RemoveAgent(agent);
    }
    LogoLogicAgent& logo() { return *dynamic_cast<LogoLogicAgent*>(agent.GetPtr()); }
    // The updater's call, then the frame's menu manager and agent cycle. The picture of a
    // logo in `present` is loaded when that logo's turn comes, as its big file would bring
    // it (each logo's "CloseBF" empties the loaded list).
    void Step(f32 dt)
    {
        if (agent.IsValid() && dynamic_cast<LogoLogicAgent*>(agent.GetPtr())) {
            const int current = int(logo().GetCurrentLogo());
            if (current < logo().GetNbLogos() && present.count(current) && !loaded.count(current)) {
                loaded.insert(current);
                LoadLogoPictures(cm(), {LogoPicture(current)});
            }
        }
        if (AgentUpdaterManipulator* u = logo().GetUpdater(); u && u->IsActive()) u->Update(dt);
        Frame(dt);
    }
    // Steps until the level agent has a launch pending; the number of steps (limit + 1 when none).
    int StepsToLaunch(f32 dt, int limit)
    {
        for (int n = 1; n <= limit; ++n) {
            Step(dt);
            if (level().IsLaunchPending() || level().GetCommand()[0]) return n;
        }
        return limit + 1;
    }
    ABC_AgentHdl agent;
    std::set<int> present, loaded;
};

TEST(LogoLogicAgent, RegisterLogoSplitsThePathAtItsLastBackslash)
{
    LogoEnv env;
    EXPECT_TRUE(env.Run("RegisterLogo DATA\\LOAD\\LOGO0"));
    EXPECT_TRUE(env.Run("RegisterLogo DATA\\LOAD\\LOGO1 3.5"));
    EXPECT_TRUE(env.Run("RegisterLogo NOFOLDER 1.0"));         // no "\": nothing
    char path[] = "A\\B\\C";
    env.logo().AddLogoToDisplay(path, 0.0f);
    EXPECT_STREQ(path, "A\\B\\C");                              // the caller's text is kept
    ASSERT_EQ(env.logo().GetNbLogos(), 3);
    EXPECT_STREQ(env.logo().GetLogo(0).path, "DB:>DATA\\LOAD\\VGA_LOGO0.TGA");
    EXPECT_EQ(env.logo().GetLogo(0).duration, 2.0f);
    EXPECT_EQ(env.logo().GetLogo(0).state, -1);
    EXPECT_FALSE(env.logo().GetLogo(0).picture.IsValid());
    EXPECT_EQ(env.logo().GetLogo(1).duration, 3.5f);
    EXPECT_STREQ(env.logo().GetLogo(2).path, "DB:>A\\B\\VGA_C.TGA");
    EXPECT_TRUE(env.logo().HasFlags(LogoLogicAgent::AGENT_FLAG_LOGO));
    ASSERT_TRUE(env.logo().GetUpdater().IsValid());
    EXPECT_TRUE(env.logo().GetUpdater()->IsActive());
}

// Three 2.0 s logos whose pictures are in: 0.5 s in, 2.0 s shown, 0.5 s out each, the frame
// that ends one not starting the next; then the common level, its follow-up the title with a
// valid save and the save screen without one. Buttons change nothing.
TEST(LogoLogicAgent, ThreeLogosLastNineSecondsThenTheCommonLevel)
{
    struct Case { bool validSave; s32 follow; };
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.validSave ? "valid save" : "no save");
        LogoEnv env;
        if (c.validSave) env.menu().AutoSave();
        ASSERT_EQ(env.menu().IsSaveValid(), c.validSave);
        env.present = {0, 1, 2};
        for (int i = 0; i < 3; ++i) env.logo().AddLogoToDisplay(("DATA\\LOAD\\LOGO" + std::to_string(i)).c_str(), 2.0f);
        // Steps of 0.25 s add up exactly: each logo takes 3.0 s = 12 steps.
        env.Step(0.25f);
        EXPECT_EQ(env.logo().GetLogo(0).state, 1);
        EXPECT_TRUE(env.logo().GetLogo(0).picture.IsValid());
        EXPECT_EQ(env.menu().GetLogoToDraw(), env.logo().GetLogo(0).picture);
        EXPECT_FLOAT_EQ(env.menu().GetLogoDim(), 0.5f);                 // t = 0.25 s
        env.logo().ActionButtonDown(2, 0);
        env.sm->Send(MSG_CURSOR_A_DOWN, env.agent, 0.0f);
        for (int i = 0; i < 9; ++i) env.Step(0.25f);                    // t = 2.5 s
        EXPECT_EQ(env.menu().GetLogoDim(), 0.0f);
        env.Step(0.25f);                                                 // t = 0.5 + d + 0.25
        EXPECT_FLOAT_EQ(env.menu().GetLogoDim(), 0.5f);
        env.Step(0.25f);                                                 // step 12: logo 0 is over
        EXPECT_EQ(env.logo().GetCurrentLogo(), 1);
        EXPECT_EQ(env.menu().GetLogoDim(), 1.0f);
        EXPECT_FALSE(env.menu().GetLogoToDraw().IsValid());
        const int steps = 12 + env.StepsToLaunch(0.25f, 100);
        EXPECT_EQ(steps, 36);                                            // 9.0 s
        EXPECT_EQ(env.level().GetCurrentLevel(), 0);
        EXPECT_EQ(env.level().GetFollowLevel(), c.follow);
        EXPECT_FALSE(env.menu().GetLogoToDraw().IsValid());
        EXPECT_EQ(env.menu().GetLogoDim(), 1.0f);
        // No fade: the common level's script ran in the same frame's cycle.
        EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Startup\\Common.tsc");
        EXPECT_FALSE(env.menu().IsFadeRunning());
    }
    // At 60 frames a second the steps do not add up exactly: 9.0 s and at most a frame more
    // at each change of logo.
    LogoEnv env;
    env.present = {0, 1, 2};
    for (int i = 0; i < 3; ++i) env.logo().AddLogoToDisplay(("DATA\\LOAD\\LOGO" + std::to_string(i)).c_str(), 2.0f);
    const int frames = env.StepsToLaunch(LogicTestEnv::FRAME, 1000);
    EXPECT_GE(frames, 540);
    EXPECT_LE(frames, 543);
}

// In read mode a logo waits for its big file's message 177; its picture is looked up in the
// update after it.
TEST(LogoLogicAgent, InReadModeALogoWaitsForItsBigFile)
{
    LogoEnv env;
    env.cm().SetBFModes(1, 0);
    env.present = {0};
    env.logo().AddLogoToDisplay("DATA\\LOAD\\LOGO0", 2.0f);
    for (int i = 0; i < 5; ++i) env.Step(LogicTestEnv::FRAME);
    EXPECT_EQ(env.logo().GetLogo(0).state, 0);
    EXPECT_FALSE(env.logo().GetLogo(0).picture.IsValid());
    EXPECT_EQ(env.logo().GetElapsedTime(), 0.0f);
    env.sm->Send(MSG_BIGFILE_LOADED, env.agent, MSG_NO_PARAM);
    env.Frame();
    EXPECT_EQ(env.logo().GetLogo(0).state, 1);
    env.Step(LogicTestEnv::FRAME);
    EXPECT_TRUE(env.logo().GetLogo(0).picture.IsValid());
    EXPECT_EQ(env.logo().GetElapsedTime(), LogicTestEnv::FRAME);
}

// A last logo that is skipped (its picture missing, or a duration of 0) ends the sequence as
// a shown one does; with no logo at all nothing happens.
TEST(LogoLogicAgent, ASkippedLastLogoStillEndsTheSequence)
{
    struct Case { const char* name; f32 lastDuration; bool lastPicture; };
    const Case cases[] = {{"missing picture", 2.0f, false}, {"duration 0", 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogoEnv env;
        env.present = c.lastPicture ? std::set<int>{0, 1} : std::set<int>{0};
        env.logo().AddLogoToDisplay("DATA\\LOAD\\LOGO0", 1.0f);
        env.logo().AddLogoToDisplay("DATA\\LOAD\\LOGO1", c.lastDuration);
        EXPECT_EQ(env.StepsToLaunch(0.25f, 100), 8 + 1);   // 2.0 s of logo 0, then the skip
        EXPECT_EQ(env.level().GetCurrentLevel(), 0);
        EXPECT_FALSE(env.menu().GetLogoToDraw().IsValid());
    }
    LogoEnv none;
    EXPECT_EQ(none.StepsToLaunch(0.25f, 20), 21);
}

// The common level: the font and sentences, then the follow-up level without a fade; no
// follow-up goes to the title; in generation mode nothing is launched.
TEST(CommonLogicAgent, LaunchesTheFollowUpLevelWithoutAFade)
{
    struct Case { s32 follow; const char* script; };
    const Case cases[] = {{1, "Source Script\\Startup\\Title.tsc"},
                          {2, "Source Script\\Startup\\Save.tsc"},
                          {-1, "Source Script\\Startup\\Title.tsc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        LogicTestEnv env;
        env.level().SetFollowLevel(c.follow);
        ABC_AgentHdl common = env.sm->NewAgent(Name_Z("CommonLogicAgent"), nullptr);
        env.sm->SetLogicAgent(BaseLogicAgent_ZHdl(common));
        EXPECT_TRUE(env.level().IsLaunchPending());
        EXPECT_EQ(env.level().GetFollowLevel(), -1);
        env.Frame();
        EXPECT_STREQ(env.level().GetCommand(), c.script);
        EXPECT_FALSE(env.menu().IsFadeRunning());
    }
    LogicTestEnv env;
    env.cm().SetBFModes(0, 1);
    env.level().SetFollowLevel(1);
    env.sm->NewAgent(Name_Z("CommonLogicAgent"), nullptr);
    EXPECT_FALSE(env.level().IsLaunchPending());
    EXPECT_EQ(env.level().GetFollowLevel(), 1);
    env.cm().SetBFModes(0, 0);
}

// The empty agent fades in with id 6, whose end starts the game.
TEST(EmptyLogicAgent, FadesInAndStartsAtTheFadesEnd)
{
    LogicTestEnv env;
    ABC_AgentHdl empty = env.sm->NewAgent(Name_Z("EmptyLogicAgent"), nullptr);
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl(empty));
    BaseLogicAgent_Z* logic = env.sm->GetLogicAgent();
    ASSERT_NE(logic, nullptr);
    logic->PrepareGame();
    EXPECT_TRUE(env.menu().IsFadeRunning());
    EXPECT_EQ(env.menu().GetFadeId(), 6);
    EXPECT_FALSE(logic->IsRunning());
    for (int i = 0; i < 90 && !logic->IsRunning(); ++i) env.Frame();
    EXPECT_TRUE(logic->IsRunning());
    env.sm->SetLogicAgent(BaseLogicAgent_ZHdl());
}

} // namespace LogoLogicAgent_testSuite
