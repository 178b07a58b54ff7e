// The logic agent base: the button dispatch, callback tables, pause, player set-up and the
// saving notice with the launch it holds.
#include "Support/LogicTestEnv.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Services/CursorManager_Z.h"
#include "ABC_Message_Game.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace BaseLogicAgent_Z_testSuite {

// Elements in `pressed` report the press; every call is logged.
class TestLogic : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(TestLogic, BaseLogicAgent_Z)
public:
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<TestLogic>({}); }
    void ActionBack() override { log.push_back("back"); }
    void ActionButtonUp(long button, long device) override
    {
        log.push_back("up " + std::to_string(button) + " " + std::to_string(device));
    }
    void Element(const InGameElementHdl& e, long value)
    {
        log.push_back("element " + std::to_string(value) + (e.IsValid() ? "" : " null"));
    }
    void Button(long value) { log.push_back("button " + std::to_string(value)); }
    void Other(long value) { log.push_back("other " + std::to_string(value)); }
    bool ElementPressed(const InGameElementHdl& e, u32 bit) override
    {
        bits.push_back(bit);
        return pressed.count(e.GetPtr()) != 0;
    }
    std::vector<std::string> log;
    std::vector<u32> bits;
    std::set<BaseObject_Z*> pressed;
};

class LogicEnv : public LogicTestEnv {
public:
    LogicEnv()
    {
        TestLogic::InitClass();
        cm().Register<TestLogic>("TestLogic", "BaseLogicAgent_Z");
        agent = sm->NewAgent(Name_Z("TestLogic"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(agent));
    }
    ~LogicEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        if (agent.IsValid()) sm->RemoveAgent(agent);
        agent = ABC_AgentHdl();
        TestLogic::CleanClass();
    }
    TestLogic& logic() { return *static_cast<TestLogic*>(agent.GetPtr()); }
    InGameElementHdl Element(const char* name) { return InGameElementHdl(cm().NewObject(Name_Z("InGameHUDObject"), Name_Z(name))); }
    ABC_AgentHdl agent;
};

TEST(BaseLogicAgent_Z, InitSetsTheFlowFlags)
{
    LogicEnv env;
    TestLogic& l = env.logic();
    EXPECT_TRUE(l.HasFlags(AGENT_FLAG_RUN_IN_PAUSE));
    EXPECT_EQ(l.GetStartTime(), -1.0f);
    EXPECT_EQ(l.IsNeedInput(), 1);
    EXPECT_EQ(l.IsReady(), 1);
    EXPECT_EQ(l.IsRunning(), 0);
    EXPECT_EQ(l.IsEnded(), 0);
    EXPECT_EQ(l.GetSaveLevel(), -1);
    EXPECT_EQ(l.GetNbPlayer(), 0);
    l.PrepareExplain();
    EXPECT_EQ(l.IsReady(), 0);
    EXPECT_EQ(env.menu().GetFadeId(), 5);
    EXPECT_TRUE(env.menu().GetFadeDirection());
    l.InitGameTime();
    EXPECT_EQ(l.IsRunning(), 1);
    l.EndGame(1);
    EXPECT_EQ(l.IsRunning(), 0);
    EXPECT_EQ(l.IsEnded(), 1);
}

TEST(BaseLogicAgent_Z, AnUnhandledBGoesBackButNotDuringAFade)
{
    LogicEnv env;
    env.logic().ActionButtonDown(2, 0);
    EXPECT_TRUE(env.logic().log.empty());
    env.logic().ActionButtonDown(1, 0);
    EXPECT_EQ(env.logic().log, std::vector<std::string>{"back"});
    env.menu().StartFade(1, 0, 6);
    env.logic().ActionButtonDown(1, 0);
    EXPECT_EQ(env.logic().log.size(), 1u);
    env.menu().SetFadeRunning(0);
    env.level().LaunchLevel(4, 0);                  // a launch pending
    env.logic().ActionButtonDown(1, 0);
    EXPECT_EQ(env.logic().log.size(), 1u);
}

TEST(BaseLogicAgent_Z, PressedElementsThenButtonCallBacksFireInOrder)
{
    LogicEnv env;
    TestLogic& l = env.logic();
    InGameElementHdl a = env.Element("A"), b = env.Element("B"), c = env.Element("C");
    l.AddSelectInfo(a, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 1);
    l.AddSelectInfo(b, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 2);
    l.AddSelectInfo(c, static_cast<BaseLogicAgent_Z::ElementMethod>(&TestLogic::Element), 3);
    l.SetActionCallBack(2, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Button), 9);
    l.SetActionCallBack(1, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Other), 4);
    l.pressed = {a.GetPtr(), b.GetPtr()};
    l.ActionButtonDown(2, 0);
    EXPECT_EQ(l.log, (std::vector<std::string>{"element 1", "element 2", "button 9"}));
    EXPECT_EQ(l.bits, (std::vector<u32>{4, 4, 4}));
    l.log.clear();
    l.bits.clear();
    l.pressed.clear();
    l.ActionButtonDown(1, 0);                       // handled by its callback: no back
    EXPECT_EQ(l.log, std::vector<std::string>{"other 4"});
    EXPECT_EQ(l.bits, (std::vector<u32>{8, 8, 8}));
    l.bits.clear();
    l.ActionButtonDown(5, 0);
    EXPECT_EQ(l.bits, (std::vector<u32>{2, 2, 2}));
}

TEST(BaseLogicAgent_Z, ABoundKeyKeepsOneRecord)
{
    LogicEnv env;
    TestLogic& l = env.logic();
    l.SetActionCallBack(5, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Button), 0);
    l.SetActionCallBack(5, static_cast<BaseLogicAgent_Z::ButtonMethod>(&TestLogic::Other), 7);
    ASSERT_EQ(l.GetNbButtonCallBacks(), 1);
    EXPECT_EQ(l.GetButtonCallBack(0).value, 7);
    l.ActionButtonDown(5, 0);
    EXPECT_EQ(l.log, std::vector<std::string>{"other 7"});
}

TEST(BaseLogicAgent_Z, ButtonMessagesReachTheDispatch)
{
    LogicEnv env;
    env.sm->Send(MSG_CURSOR_B_DOWN, &env.logic(), 0.0f);
    env.sm->Send(MSG_CURSOR_A_UP, &env.logic(), 3.0f);
    env.sm->Cycle(LogicTestEnv::FRAME);
    EXPECT_EQ(env.logic().log, (std::vector<std::string>{"back", "up 2 3"}));
}

TEST(BaseLogicAgent_Z, PauseTellsWhetherItWasAskedByThePlayer)
{
    LogicEnv env;
    EXPECT_FALSE(env.logic().PauseGame(-1));
    EXPECT_TRUE(env.logic().IsPaused());
    EXPECT_TRUE(env.logic().StopPauseGame(1));
    EXPECT_FALSE(env.logic().IsPaused());
    EXPECT_TRUE(env.logic().PauseGame(1));
    EXPECT_FALSE(env.logic().StopPauseGame(-1));
}

TEST(BaseLogicAgent_Z, ExitGameShowsTheNoticeOnlyWhenSavingIsWantedAndAllowed)
{
    const struct { const char* what; char saveOnExit, enabled, generation; bool notice; } cases[] = {
        {"not wanted", 0, 1, 0, false},
        {"disabled", 1, 0, 0, false},
        {"generation", 1, 1, 1, false},
        {"wanted", 1, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogicEnv env;
        env.save->saveEnabled = c.enabled;
        env.cm().SetBFModes(1, c.generation);
        env.logic().SetSaveOnExit(c.saveOnExit);
        env.logic().ExitGame();
        EXPECT_EQ(env.logic().IsSavingNotice() != 0, c.notice);
        EXPECT_EQ(env.SaveBytes().size(), c.notice ? 8248u : 0u);
        if (!c.generation) {
            EXPECT_EQ(env.logic().IsSaveOnExit() != 0, c.notice);
        }
        env.cm().SetBFModes(1, 0);
    }
}

// Runs frames until the level agent has a command, at most limit; the frames it took.
int FramesToLaunch(LogicEnv& env, int limit)
{
    int n = 0;
    while (!env.level().GetCommand()[0] && n < limit) {
        env.Frame();
        ++n;
    }
    return n;
}

TEST(BaseLogicAgent_Z, TheNoticeHoldsALaunchForFiveSeconds)
{
    LogicEnv env;
    env.Frame();                                    // the script clock starts
    env.logic().SetSaveOnExit(1);
    env.logic().ExitGame();
    ASSERT_TRUE(env.logic().IsSavingNotice());
    env.level().LaunchLevel(9, 1);
    EXPECT_FALSE(env.level().IsLaunchPending());
    EXPECT_EQ(env.logic().GetSaveLevel(), 9);
    int frames = 0;
    while (!env.level().IsLaunchPending() && frames < 600) {
        env.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 300, 2);                    // 5.0 s
    EXPECT_EQ(env.level().GetCurrentLevel(), 9);
    EXPECT_FALSE(env.logic().IsSavingNotice());
    FramesToLaunch(env, 100);
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Scenery\\Town.tsc");
    EXPECT_EQ(env.record().GetCurrentSlot().GetZone(), 0);
    EXPECT_FALSE(env.sm->GetLogicAgent().IsValid());
}

TEST(BaseLogicAgent_Z, WithoutARequestTheNoticeEndsInTheMainMenu)
{
    LogicEnv env;
    env.logic().SetSaveOnExit(1);
    env.logic().ExitGame();
    FramesToLaunch(env, 500);
    EXPECT_STREQ(env.level().GetCommand(), "Source Script\\Startup\\Menu.tsc");
}

// The character index was read unchecked; "LaunchLevel" leaves it at -1.
TEST(BaseLogicAgent_Z, AddingAPlayerChecksTheCharacterIndex)
{
    LogicEnv env;
    World_ZHdl w = env.NewWorld("Main");
    ASSERT_TRUE(env.gm().AddGame(w, "Main", 1, 1, Name_Z("CameraAgent_Z")));
    env.logic().SetGame(env.gm().GetGame(0));
    for (s32 index : {-1, 0, 1}) {
        SCOPED_TRACE(index);
        env.console.Clear();
        env.record().SetCurrentPlayer(index);
        env.logic().AddAndActivatePlayer();
        EXPECT_TRUE(env.Said("BaseLogicAgent : no character description " + std::to_string(index) +
                             " (0 loaded); no player added"));
    }
    env.logic().SetGame(Game_ZHdl());
    env.gm().RemoveGame(0);
}

} // namespace BaseLogicAgent_Z_testSuite
