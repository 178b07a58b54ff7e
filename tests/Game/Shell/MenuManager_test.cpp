// The menu manager: fade timing and take-overs, the fade-end messages, the HOME menu hold,
// the logo's texture coordinates and the generation-mode walk.
#include "Support/LogicTestEnv.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include <gtest/gtest.h>
#include <vector>

namespace MenuManager_testSuite {

// A logic agent that logs its view changes and flow calls.
class ViewLogic : public BaseLogicAgent_Z {
    // A logic agent whose flow overrides only log their calls. The fade tests can then see which
    // call each fade end makes.
    AGENT_CLASS_Z(ViewLogic, BaseLogicAgent_Z)
public:
    // Must run before the class is registered in MenuEnv; it declares the class with no members.
    static void InitClass() { BaseLogicAgent_Z::InitClass(); DeclareClass<ViewLogic>({}); }
    // The char argument picks the log text: nonzero gives "NextView(1)", zero gives "NextView(0)".
    void NextView(char in) override { calls.push_back(in ? "NextView(1)" : "NextView(0)"); }
    void StartGame() override { calls.push_back("StartGame"); }
    void StartExplain() override { calls.push_back("StartExplain"); }
    std::vector<std::string> calls;
};

class MenuEnv : public LogicTestEnv {
public:
    // Registers ViewLogic under BaseLogicAgent_Z, makes one and sets it as the logic agent, so
    // fade ends reach it.
    MenuEnv()
    {
        ViewLogic::InitClass();
        cm().Register<ViewLogic>("ViewLogic", "BaseLogicAgent_Z");
        logic = sm->NewAgent(Name_Z("ViewLogic"), nullptr);
        sm->SetLogicAgent(BaseLogicAgent_ZHdl(logic));
    }
    // Undoes the constructor in reverse: unset the logic agent, remove the agent, drop the handle,
    // then clean the class.
    ~MenuEnv()
    {
        sm->SetLogicAgent(BaseLogicAgent_ZHdl());
        sm->RemoveAgent(logic);
        logic = ABC_AgentHdl();
        ViewLogic::CleanClass();
    }
    ViewLogic& view() { return *static_cast<ViewLogic*>(logic.GetPtr()); }
    // Frames until the fade stops running (at most limit).
    int FramesToEnd(int limit)
    {
        // Returns the frames run. If the fade is still running after limit frames, it returns
        // limit.
        int n = 0;
        while (menu().IsFadeRunning() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    ABC_AgentHdl logic;
};

TEST(MenuManager, FadeSevenTakesAQuarterSecondEachWayAndReportsSevenThenEight)
{
    MenuEnv env;
    env.menu().StartFade(0, 0, 7);
    int frames = 0;
    while (env.view().calls.empty() && frames < 100) {
        env.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 15 + 2);   // 15 frames to black, 161 two frames after
    ASSERT_EQ(env.view().calls, std::vector<std::string>{"NextView(1)"});
    env.Frame();                 // count 3: the way back starts
    EXPECT_EQ(env.menu().GetFadeId(), 8);
    EXPECT_TRUE(env.menu().GetFadeDirection());
    frames = 0;
    while (env.view().calls.size() < 2 && frames < 100) {
        env.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 15 + 2);
    EXPECT_EQ(env.view().calls, (std::vector<std::string>{"NextView(1)", "NextView(0)"}));
    env.Frame();
    EXPECT_FALSE(env.menu().IsFadeRunning());
}

TEST(MenuManager, FadeIdsAtTheirEnds)
{
    const struct { long id; char in; const char* call; } cases[] = {
        {5, 1, "StartExplain"}, {6, 1, "StartGame"}, {8, 1, "NextView(0)"}, {0, 0, nullptr}, {1, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        MenuEnv env;
        // The first argument is the fade's direction; each case's id decides which logged call, if
        // any, its end makes.
        env.menu().StartFade(c.in, 0, c.id);
        env.Frames(70);
        // Ids 5, 6 and 8 each give exactly one call. Ids 0 and 1 give none within 70 frames.
        if (c.call) EXPECT_EQ(env.view().calls, std::vector<std::string>{c.call});
        else EXPECT_TRUE(env.view().calls.empty());
    }
}

TEST(MenuManager, ASecondFadeTwoIsIgnoredAndAnotherIdTakesOverFromTheCurrentAlpha)
{
    MenuEnv env;
    env.menu().StartFade(0, 0, 2);
    env.Frames(30);
    const f32 alpha = env.menu().GetFadeAlpha();
    EXPECT_NEAR(alpha, 0.5f, 0.02f);
    // Starting id 2 again while it runs changes neither alpha nor direction.
    env.menu().StartFade(0, 0, 2);
    EXPECT_EQ(env.menu().GetFadeAlpha(), alpha);
    EXPECT_FALSE(env.menu().GetFadeDirection());
    // Another id takes over the running fade. It keeps the current alpha, and its end gives
    // StartGame.
    env.menu().StartFade(1, 0, 6);
    EXPECT_EQ(env.menu().GetFadeAlpha(), alpha);   // no jump
    env.Frame();
    EXPECT_LT(env.menu().GetFadeAlpha(), alpha);
    env.Frames(60);
    EXPECT_EQ(env.view().calls, std::vector<std::string>{"StartGame"});
    EXPECT_EQ(env.level().GetCommand()[0], 0);     // no 161 with 2: no launch
}

TEST(MenuManager, FadeZeroGoesOutAndBackInAboutTwoSecondsAndSixFrames)
{
    MenuEnv env;
    env.menu().StartFade(0, 0, 0);
    const int frames = env.FramesToEnd(400);
    // About 126 frames, allowing 2 frames either way.
    EXPECT_NEAR(frames, 120 + 6, 2);
    EXPECT_EQ(env.menu().GetFadeAlpha(), MenuManager::FADE_CLEAR);
}

TEST(MenuManager, TheHomeMenuHoldsTheFade)
{
    MenuEnv env;
    HomeButtonManager_Z home;
    env.menu().StartFade(0, 0, 2);
    env.Frames(10);
    const f32 alpha = env.menu().GetFadeAlpha();
    home.m_nMenuState = 1;
    // Puts a local manager in the global slot, with its menu state open, for the fade to check.
    gData.m_pHomeButtonManager = &home;
    env.Frames(30);
    EXPECT_EQ(env.menu().GetFadeAlpha(), alpha);
    home.m_nMenuState = 0;
    env.Frame();
    // Once the menu state is back to 0, the next frame moves the fade on again.
    EXPECT_GT(env.menu().GetFadeAlpha(), alpha);
    // Cleared before the local manager is destroyed.
    gData.m_pHomeButtonManager = nullptr;
}

// Logs the textured quads drawn.
class QuadRenderer : public GameTestRenderer {
public:
    void DrawQuad(Vec2f& p0, Vec2f& p1, Vec2f& uv0, Vec2f& uv1, Vec3f& rgb, f32 depth) override
    {
        // Records each quad's corners, texture coordinates, colour and depth.
        quads.push_back({p0, p1, uv0, uv1, rgb, depth});
    }
    struct Quad {
        Vec2f p0, p1, uv0, uv1;
        Vec3f rgb;
        f32 depth;
    };
    std::vector<Quad> quads;
};

TEST(MenuManager, TheLogoShowsItsMiddleOnNarrowScreens)
{
    MenuEnv env;
    QuadRenderer renderer;
    renderer.Init(640, 480);
    Renderer_Z* kept = gData.m_pRenderer;
    // The test renderer replaces the global one while the logo is drawn; it is restored at the
    // end.
    gData.m_pRenderer = &renderer;
    Bitmap_ZHdl logo(env.cm().NewObject(Name_Z("Bitmap"), Name_Z("Logo")));
    env.menu().SetLogoToDraw(logo, 0.5f);
    const struct { ScreenType type; f32 u0, u1; } cases[] = {
        {SCREEN_TYPE_4_3, 0.1044921875f, 0.7294921875f}, {SCREEN_TYPE_16_9, 0.0f, 0.833984375f}};
    for (const auto& c : cases) {
        renderer.SwitchScreen(c.type);
        renderer.quads.clear();
        env.menu().DrawLogo(renderer.GetViewport(4));
        ASSERT_EQ(renderer.quads.size(), 1u);
        EXPECT_EQ(renderer.quads[0].uv0.x, c.u0);
        EXPECT_EQ(renderer.quads[0].uv1.x, c.u1);
        EXPECT_EQ(renderer.quads[0].uv0.y, 0.0f);
        EXPECT_EQ(renderer.quads[0].uv1.y, 0.9375f);
        EXPECT_EQ(renderer.quads[0].rgb.x, 0.25f);
        EXPECT_EQ(renderer.quads[0].depth, 20.0f);
    }
    // With no bitmap set, DrawLogo draws nothing.
    env.menu().SetLogoToDraw(Bitmap_ZHdl(), 0.0f);
    renderer.quads.clear();
    env.menu().DrawLogo(renderer.GetViewport(4));
    EXPECT_TRUE(renderer.quads.empty());
    gData.m_pRenderer = kept;
}

TEST(MenuManager, GenerationModeWalksTheLevelsEveryFiftyOneFrames)
{
    MenuEnv env;
    env.cm().SetBFModes(0, 1);
    // The first 51 updates choose index 0 and queue level 0 without running a cycle.
    for (int i = 0; i < 51; ++i) env.menu().Update(LogicTestEnv::FRAME);
    EXPECT_EQ(env.menu().GetGenLevelIndex(), 0);
    EXPECT_TRUE(env.level().IsLaunchPending());
    EXPECT_EQ(env.level().GetCurrentLevel(), 0);
    // One cycle runs the launch, and no fade starts with it.
    env.sm->Cycle(LogicTestEnv::FRAME);
    EXPECT_FALSE(env.menu().IsFadeRunning());
    // Six more rounds of 51 frames move the walk on six indices.
    for (int i = 0; i < 51 * 6; ++i) {
        env.menu().Update(LogicTestEnv::FRAME);
        env.sm->Cycle(LogicTestEnv::FRAME);
    }
    EXPECT_EQ(env.menu().GetGenLevelIndex(), 6);
    EXPECT_EQ(env.level().GetCurrentLevel(), 9);   // the intro is left out
    // Sets the modes back to (1, 0) for later tests.
    env.cm().SetBFModes(1, 0);
}

} // namespace MenuManager_testSuite
