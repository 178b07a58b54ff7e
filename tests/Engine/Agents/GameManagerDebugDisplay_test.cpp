// The game manager's position lines on the overlay ("PosPersoDebug", debug flag 8).
#include "Support/GameTestEnv.h"
#include "Core/RVLGlobals.h"

namespace {

// One captured DrawString call: where it was placed and what it said.
struct Line { f32 x, y; std::string text; };

// Records strings instead of drawing them; installing it in gData makes the manager's overlay
// write into lines.
class TextRenderer : public GameTestRenderer {
public:
    void DrawString(const Vec2f& p, const char* text, const Color&) override { lines.push_back({p.x, p.y, text}); }
    std::vector<Line> lines;
};

} // namespace

TEST(GameManager_Z, DebugDisplayWritesEachPlayersPositionOnItsViewport)
{
    GameTestEnv env;
    // The environment's renderer is replaced, and the new one needs Init and a viewport before the
    // game setup uses it.
    delete gData.m_pRenderer;
    TextRenderer* r = new TextRenderer;
    gData.m_pRenderer = r;
    r->Init(640, 480);
    r->InitViewport(1);
    World_ZHdl w = env.NewWorld("W");
    env.AddModel("Hero");
    env.Run("SetMonoGame W 2");
    env.Run("AddGamePlayer W 1 Hero");
    env.Run("AddGamePlayer W 2 Hero");
    env.Run("ActivateGame W");
    w->GetNodeByName(Name_Z("PLAYER01"))->SetTranslation(Vec3f(1.0f, 2.5f, -3.0f));

    // With no debug flags nothing is written.
    gData.m_nDebugFlags = 0;
    env.gm().DebugDisplay(r->GetViewport(4));
    EXPECT_TRUE(r->lines.empty());

    gData.m_nDebugFlags = DEBUG_POSITION;
    env.gm().DebugDisplay(r->GetViewport(4));
    gData.m_nDebugFlags = 0;
    ASSERT_EQ(r->lines.size(), 2u);
    const Viewport_Z* vp = r->GetViewport(0);
    // The first line sits 10 units right of and below viewport 0's origin, and each next player is
    // 10 lower; coordinates print with two decimals.
    EXPECT_EQ(r->lines[0].x, f32(vp->GetX() + 10));
    EXPECT_EQ(r->lines[0].y, f32(vp->GetY() + 10));
    EXPECT_EQ(r->lines[0].text, "(1.00,2.50,-3.00)");
    EXPECT_EQ(r->lines[1].y, f32(vp->GetY() + 20));   // the next player, one line lower
}
