/*
 * Tests the renderer's split-screen layout, point hit-testing, screen shape, console commands,
 * draw passes, projection values and frustum tests, plus the viewports' manipulator lists, framing
 * and world and camera handles. Each test builds its own RendererTestEnv and gets a renderer from
 * MakeRenderer, so no layout or registration carries over between tests. In these tests viewports
 * 0 to 3 are the player splits and viewport 4 is the full-screen overlay. TestDrawManip_Z writes
 * each draw and resize into the shared gDrawLog, so every test clears it just before the call
 * whose log it checks. PassRenderer stands in for the renderer's passes and only counts them.
 */
#include "Support/RendererTestEnv.h"
#include "Core/ManipulatorDraw_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Agents/GameManager_Z.h"
#include <string>
#include <vector>

namespace {

// A viewport's position and size as GetPosAndSize reports them; the operators let EXPECT_EQ
// compare two rectangles and print one as "(x, y, w, h)" when they differ.
struct ViewRect { long x, y, w, h; };
bool operator==(const ViewRect& a, const ViewRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
std::ostream& operator<<(std::ostream& o, const ViewRect& r)
{
    return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// Reads viewport i through GetPosAndSize's four out-parameters; index 4 gives the overlay.
ViewRect RectOf(Renderer_Z* r, long i)
{
    ViewRect out;
    r->GetViewport(i)->GetPosAndSize(out.x, out.y, out.w, out.h);
    return out;
}

// A draw manipulator that records its draws and resizes.
std::vector<std::string> gDrawLog;

// Logs instead of drawing: a draw adds "tag@4" when the viewport is gData.m_pRenderer's viewport
// 4, and a resize adds "tag resize WxH".
class TestDrawManip_Z : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(TestDrawManip_Z, ManipulatorDraw_Z)
public:
    void Draw(const Viewport_Z* vp) override
    {
        // Every viewport other than the overlay is logged as 0, so draws on viewports 0 and 1 both
        // read "@0".
        gDrawLog.push_back(m_Tag + "@" + std::to_string(vp == gData.m_pRenderer->GetViewport(4) ? 4 : 0));
    }
    void ResizeScreen(long w, long h) override { gDrawLog.push_back(m_Tag + " resize " + std::to_string(w) + "x" + std::to_string(h)); }
    std::string m_Tag;
};
HANDLE_CLASS_Z(TestDrawManip_Z)

TestDrawManip_ZHdl NewManip(RendererTestEnv& env, const char* tag, s32 order)
{
    static bool registered = false;
    (void)registered;
    // The class index is negative while the scene's manager does not know the class, so it is
    // registered under ManipulatorDraw once and later calls skip this.
    if (env.Scene().Manager().GetClassIndex(Name_Z("TestDrawManip")) < 0)
        env.Scene().Manager().Register<TestDrawManip_Z>("TestDrawManip", "ManipulatorDraw");
    TestDrawManip_ZHdl m = env.Scene().Manager().NewObject(Name_Z("TestDrawManip"), Name_Z(tag));
    m->m_Tag = tag;
    // Viewports sort their manipulators by this value, lowest first.
    m->SetDrawOrder(order);
    return m;
}

// Counts the passes a viewport asks of the renderer.
struct PassRenderer : RVLRenderer_Z {
    // Both passes only record: transparent counts DrawTransparent calls and post keeps the
    // viewport index of each effects pass.
    void DrawTransparent() override { ++transparent; }
    void DrawPostRenderEffects(DrawInfo_Z& info) override { post.push_back(info.m_nViewportIndex); }
    int transparent = 0;
    std::vector<long> post;
};

} // namespace

TEST(Renderer_Z, InitViewportLaysOutOneToFourPlayers)
{
    struct Case {
        const char* name;
        unsigned long count;
        char full;
        ViewportType type;
        std::vector<ViewRect> rects;
    };
    // Worked layouts: two stacked full-size splits take 239 rows each, with rows 239 and 240 left
    // as a gap, so the second starts at y = 241. Without full size the width halves to 320 and is
    // centred at x = 160; side by side, the height halves to 240 and is centred at y = 120. Three
    // players take top-left, top-right and bottom-right.
    const Case cases[] = {
        {"one", 1, 0, VIEWPORT_STACKED, {{0, 0, 640, 480}}},
        {"two stacked, full size", 2, 1, VIEWPORT_STACKED, {{0, 0, 640, 239}, {0, 241, 640, 239}}},
        {"two stacked, not full size", 2, 0, VIEWPORT_STACKED, {{160, 0, 320, 239}, {160, 241, 320, 239}}},
        {"two side by side, full size", 2, 1, VIEWPORT_SIDE_BY_SIDE, {{0, 0, 319, 480}, {321, 0, 319, 480}}},
        {"two side by side, not full size", 2, 0, VIEWPORT_SIDE_BY_SIDE, {{0, 120, 319, 240}, {321, 120, 319, 240}}},
        {"three", 3, 0, VIEWPORT_STACKED, {{0, 0, 319, 239}, {321, 0, 319, 239}, {321, 241, 319, 239}}},
        {"four", 4, 0, VIEWPORT_STACKED, {{0, 0, 319, 239}, {321, 0, 319, 239}, {0, 241, 319, 239}, {321, 241, 319, 239}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererTestEnv env;
        RVLRenderer_Z* r = env.MakeRenderer();
        // No player viewport exists before the first InitViewport.
        EXPECT_EQ(r->GetNbViewport(), 0);
        EXPECT_EQ(r->GetVpType(), VIEWPORT_STACKED);   // Init's default
        // Type and full size are set before InitViewport so that its layout uses them.
        r->SetVpType(c.type);
        r->SetVpFullSize(c.full);
        r->InitViewport(c.count);
        EXPECT_EQ(r->GetNbViewport(), (long)c.count);
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(RectOf(r, long(i)), c.rects[i]) << "viewport " << i;
            EXPECT_EQ(r->GetViewport(long(i))->GetRenderer(), r);
        }
        // The overlay stays full screen whatever the split.
        EXPECT_EQ(RectOf(r, 4), (ViewRect{0, 0, 640, 480}));
    }
}

TEST(Renderer_Z, ThreePlayersLeaveTheBottomLeftEmptyAndBadCountsChangeNothing)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(3);
    for (long i = 0; i < 3; ++i) EXPECT_EQ(r->GetViewport(i)->GetRenderer(), r);
    // Viewport 3 is not attached to the renderer with three players.
    EXPECT_EQ(r->GetViewport(3)->GetRenderer(), nullptr);
    EXPECT_EQ(r->GetViewportIndex(100, 400), -1);   // bottom-left quarter
    EXPECT_EQ(r->GetViewportIndex(500, 400), 2);

    // Counts of 0 and 5 are out of range: InitViewport keeps the three viewports and their
    // rectangles.
    for (unsigned long bad : {0ul, 5ul}) {
        SCOPED_TRACE(bad);
        r->InitViewport(bad);
        EXPECT_EQ(r->GetNbViewport(), 3);
        EXPECT_EQ(RectOf(r, 0), (ViewRect{0, 0, 319, 239}));
        EXPECT_EQ(RectOf(r, 2), (ViewRect{321, 241, 319, 239}));
    }
}

TEST(Renderer_Z, FullSizeAndTypeLayOutAgainOnlyWhenTheyChange)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(2);
    // A rectangle set by hand shows whether the next two setters lay the viewports out again.
    r->GetViewport(0)->SetPosAndSize(1, 2, 3, 4);
    r->SetVpFullSize(0);                 // stored already: no new layout
    r->SetVpType(VIEWPORT_STACKED);
    EXPECT_EQ(RectOf(r, 0), (ViewRect{1, 2, 3, 4}));
    r->SetVpFullSize(1);
    EXPECT_EQ(RectOf(r, 0), (ViewRect{0, 0, 640, 239}));
    r->SetVpType(VIEWPORT_SIDE_BY_SIDE);
    EXPECT_EQ(RectOf(r, 1), (ViewRect{321, 0, 319, 480}));
}

TEST(Renderer_Z, PixelRatioOfFullSizeHalves)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(1);
    EXPECT_FLOAT_EQ(r->GetVpRatio(r->GetViewport(0)), 1.0f);
    r->InitViewport(2);
    r->SetVpFullSize(1);
    // Full-size stacked splits are 640 x 239, so their ratio halves; side by side they are 319 x
    // 480 and it doubles.
    EXPECT_FLOAT_EQ(r->GetVpRatio(r->GetViewport(0)), 0.5f);     // stacked
    EXPECT_FLOAT_EQ(r->GetVpRatio(r->GetViewport(4)), 1.0f);     // the overlay keeps r
    r->SetVpType(VIEWPORT_SIDE_BY_SIDE);
    EXPECT_FLOAT_EQ(r->GetVpRatio(r->GetViewport(1)), 2.0f);
    r->SetVpFullSize(0);
    EXPECT_FLOAT_EQ(r->GetVpRatio(r->GetViewport(1)), 1.0f);
}

TEST(Renderer_Z, PointsOnABorderBelongToNoViewport)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    EXPECT_EQ(r->GetViewportIndex(320, 240), -1);   // no player viewport before the first layout
    r->InitViewport(2);                             // (160, 0, 320, 239) and (160, 241, 320, 239)
    struct Case { long x, y, index; };
    // A point belongs to a viewport only strictly inside its edges: viewport 0 spans x 160 to 480
    // and y 0 to 239, so x = 160, x = 480, y = 0 and y = 239 all give -1, while x = 161, x = 479
    // and y = 1 give 0; y = 240 and 241 fall in the gap or on viewport 1's edge, and y = 242 gives
    // 1.
    const Case cases[] = {{160, 100, -1}, {161, 100, 0}, {479, 100, 0}, {480, 100, -1}, {300, 0, -1},
                          {300, 1, 0},    {300, 239, -1}, {300, 240, -1}, {300, 241, -1}, {300, 242, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(r->GetViewportIndex(c.x, c.y), c.index);
    }
}

TEST(Renderer_Z, ScreenShapeFollowsSwitchScreenAndResizeScreen)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    // The base class's GetAspectRatio is called by name, which the qualified call picks over any
    // override.
    EXPECT_FLOAT_EQ(r->Renderer_Z::GetAspectRatio(), 4.0f / 3.0f);
    r->SwitchScreen(SCREEN_TYPE_16_9);
    EXPECT_FLOAT_EQ(r->Renderer_Z::GetAspectRatio(), 16.0f / 9.0f);
    // A screen type outside the known ones keeps the current ratio.
    r->SwitchScreen(ScreenType(7));
    EXPECT_FLOAT_EQ(r->Renderer_Z::GetAspectRatio(), 16.0f / 9.0f);

    r->InitViewport(1);
    r->GetViewport(0)->RegisterManip(NewManip(env, "player", 0));
    r->GetViewport(4)->RegisterManip(NewManip(env, "overlay", 0));
    r->GetViewport(1)->RegisterManip(NewManip(env, "unused", 0));   // viewport 1 is not in use
    gDrawLog.clear();
    // 854 x 480 makes a 16:9 shape; only the overlay takes the new size, and only manipulators of
    // viewports in use hear of it, the player's first.
    r->ResizeScreen(854, 480);
    EXPECT_FLOAT_EQ(r->Renderer_Z::GetAspectRatio(), 16.0f / 9.0f);
    EXPECT_EQ(RectOf(r, 4), (ViewRect{0, 0, 854, 480}));
    EXPECT_EQ(RectOf(r, 0), (ViewRect{0, 0, 640, 480}));   // players are not laid out again
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"player resize 854x480", "overlay resize 854x480"}));
    r->ResizeScreen(640, 480);
    EXPECT_FLOAT_EQ(r->Renderer_Z::GetAspectRatio(), 4.0f / 3.0f);
}

TEST(Renderer_Z, CommandsOfTheRenderer)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    Console_Z& console = *gData.m_pConsole;
    r->InitViewport(1);

    // The command returns true even when it changes nothing: 5, "two" and -1 leave three
    // viewports, and 1.9 is truncated to one.
    EXPECT_TRUE(console.InterpCommand("SetSplitType 3"));
    EXPECT_EQ(r->GetNbViewport(), 3);
    EXPECT_TRUE(console.InterpCommand("SetSplitType 5"));
    EXPECT_TRUE(console.InterpCommand("SetSplitType two"));
    EXPECT_TRUE(console.InterpCommand("SetSplitType -1"));
    EXPECT_EQ(r->GetNbViewport(), 3);
    EXPECT_TRUE(console.InterpCommand("SetSplitType 1.9"));   // truncated
    EXPECT_EQ(r->GetNbViewport(), 1);

    struct Lod { const char* line; long level; };
    // High LOD starts at 6; 0 and 11 leave it, 10 and 2 are taken, and a line with two numbers
    // leaves the previous value.
    const Lod lods[] = {{"SetLodRender 0", 6}, {"SetLodRender 11", 6}, {"SetLodRender 10", 10}, {"SetLodRender 3 4", 10},
                        {"SetLodRender 2", 2}};
    EXPECT_EQ(r->GetHighLodLevel(), 6);
    EXPECT_EQ(r->GetLowLodLevel(), 1);
    for (const Lod& l : lods) {
        SCOPED_TRACE(l.line);
        EXPECT_TRUE(console.InterpCommand(l.line));
        EXPECT_EQ(r->GetHighLodLevel(), l.level);
    }

    // FitOnObject: the viewport number must be below the number in use, else the help.
    struct Fit { const char* line; bool help; };
    // With one viewport in use only VpId 0 is accepted, and a missing VpId counts as 0; no name,
    // VpId 1 or -1 print the usage line.
    const Fit fits[] = {{"FitOnObject", true}, {"FitOnObject Box 1", true}, {"FitOnObject Box -1", true},
                        {"FitOnObject Box 0", false}, {"FitOnObject Box", false}};
    std::vector<std::string>& lines = env.Scene().console.m_Lines;
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.line);
        // Cleared before each command so Said sees only that command's output.
        lines.clear();
        EXPECT_TRUE(console.InterpCommand(f.line));
        EXPECT_EQ(env.Scene().Said("\t [ObjectName] [VpId=0]"), f.help);
    }

    // SetWorldToSplit: a world by name, a viewport in use.
    World_ZHdl world = env.Scene().NewWorld("Town");
    // Viewport 1 is not in use, an unknown name and a node that is no world are ignored; only
    // "Town 0" gives viewport 0 the world.
    EXPECT_TRUE(console.InterpCommand("SetWorldToSplit Town 1"));
    EXPECT_FALSE(r->GetViewport(1)->GetWorld().IsValid());
    EXPECT_TRUE(console.InterpCommand("SetWorldToSplit Nowhere 0"));
    EXPECT_FALSE(r->GetViewport(0)->GetWorld().IsValid());
    EXPECT_TRUE(console.InterpCommand("SetWorldToSplit Root 0"));   // a node, not a world
    EXPECT_FALSE(r->GetViewport(0)->GetWorld().IsValid());
    EXPECT_TRUE(console.InterpCommand("SetWorldToSplit Town 0"));
    EXPECT_EQ((World_Z*)r->GetViewport(0)->GetWorld(), (World_Z*)world);
    // After these commands the flags hold exactly the game-activated bit.
    EXPECT_EQ(r->GetFlags(), (u32)RENDERER_FLAG_GAME_ACTIVATED);
}

TEST(Renderer_Z, DrawVisitsThePlayerViewportsThenTheOverlay)
{
    RendererTestEnv env;
    PassRenderer* r = env.MakeRenderer<PassRenderer>();
    // With no layout only the overlay is drawn: two transparent passes and no effects pass.
    r->Draw();   // before the first layout: the overlay only
    EXPECT_EQ(r->transparent, 2);
    EXPECT_TRUE(r->post.empty());

    r->InitViewport(2);
    // Reset so only the second draw's passes are counted.
    r->transparent = 0;
    TestDrawManip_ZHdl a = NewManip(env, "a", 5), b = NewManip(env, "b", -1), o = NewManip(env, "o", 0);
    r->GetViewport(0)->RegisterManip(a);
    r->GetViewport(0)->RegisterManip(b);
    r->GetViewport(4)->RegisterManip(o);
    gDrawLog.clear();
    r->Draw();
    // Viewports without a camera draw no world but run both transparent passes, the effects
    // pass (players only) and their manipulators, in draw order.
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"b@0", "a@0", "o@4"}));
    // Three viewports (0, 1 and the overlay) with two transparent passes each make 6; the effects
    // pass runs for 0 and 1 only.
    EXPECT_EQ(r->transparent, 6);
    EXPECT_EQ(r->post, (std::vector<long>{0, 1}));
}

TEST(Renderer_Z, SetActiveViewportKeepsTheProjectionValues)
{
    RendererTestEnv env;
    Renderer_Z* r = env.MakeRenderer();
    r->InitViewport(2);   // viewport 1: (160, 241, 320, 239)
    Node_ZHdl camera = env.CameraNode("Cam");
    r->GetViewport(1)->SetCamera(camera);
    r->SetActiveViewport(1);
    EXPECT_EQ(r->GetActiveViewport(), 1);
    // Centre of viewport 1: x = 160 + 320 / 2 = 320, y = 241 + 239 / 2 = 360 in integer division.
    EXPECT_EQ(r->GetCenterX(), 320);
    EXPECT_EQ(r->GetCenterY(), 360);
    // Focal length is the viewport's width over twice the tangent of half the camera's angle: 320
    // / (2 tan(0.5236)), about 277.1.
    const f32 f = 320.0f / (2.0f * Tan(1.0471976f * 0.5f));
    EXPECT_NEAR(r->GetFocal(), f, 1e-3f);
    EXPECT_NEAR(r->GetFocalRatio(), -f, 1e-3f);   // negated on the console
    r->SetActiveViewport(-1);                      // nothing in the base values
    EXPECT_EQ(r->GetActiveViewport(), 1);
    // Index 9 names no viewport, so the active one stays 1.
    r->SetActiveViewport(9);                       // refused
    EXPECT_EQ(r->GetActiveViewport(), 1);
}

TEST(Renderer_Z, CollectorKeepsTheViewportsHeightFog)
{
    RendererTestEnv env;
    Renderer_Z* r = env.MakeRenderer();
    // Viewport 2 has its height fog before any layout, marked so no grid is shown for it.
    HFog_Z* fog = r->GetViewport(2)->GetHFog();
    ASSERT_NE(fog, nullptr);
    EXPECT_TRUE(fog->GetFlags() & OBJFLAG_NO_DISPLAY_GRID);
    // The viewport still returns the same fog after the class manager's CheckHandles run.
    gData.m_pClassManager->CheckHandles();
    EXPECT_EQ((HFog_Z*)r->GetViewport(2)->GetHFog(), fog);
}

// ---------------------------------------------------------------- viewports

TEST(Viewport_Z, SphereVsFrustrumFlagsTheCrossedPlanes)
{
    Frustrum_Z fr;
    // Side normals are not unit length, so the tests below use the plain dot product; for (0.5, 0,
    // 0.5) and centre (-12, 0, 8) it is -6 + 4 = -2, equal to -r, which still counts as inside.
    fr.SetSideNormal(0, Vec3f(0.5f, 0.0f, 0.5f));
    fr.SetSideNormal(1, Vec3f(-0.5f, 0.0f, 0.5f));
    fr.SetSideNormal(2, Vec3f(0.0f, 0.5f, 0.5f));
    fr.SetSideNormal(3, Vec3f(0.0f, -0.5f, 0.5f));
    fr.m_Near = 1.0f;
    fr.m_Far = 100.0f;
    struct Case { const char* name; Sphere_Z s; char inside; unsigned long flags; };
    // More cases: at x = -12.5 the product is -2.25, below -2, so the sphere is out; at z = 1.5
    // the centre is within near + r = 2, and the side product 0.75 is below r = 1, so both flags
    // are set; z = 100.5 lies within far ± r, while z = 102 is beyond far + r = 101.
    const Case cases[] = {
        {"well inside", {Vec3f(0, 0, 10), 1}, 1, 0},
        {"touching a side plane from outside (di = -r)", {Vec3f(-12, 0, 8), 2}, 1, CLIP_SIDE},
        {"beyond a side plane", {Vec3f(-12.5f, 0, 8), 2}, 0, 0},
        {"crossing a side plane", {Vec3f(-8, 0, 8), 2}, 1, CLIP_SIDE},
        {"centre between near and near + r", {Vec3f(0, 0, 1.5f), 1}, 1, CLIP_NEAR | CLIP_SIDE},
        {"in front of the near plane by more than r", {Vec3f(0, 0, -0.5f), 1}, 0, 0},
        {"crossing the far plane", {Vec3f(0, 0, 100.5f), 1}, 1, CLIP_FAR},
        {"beyond the far plane", {Vec3f(0, 0, 102), 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to 0xFF so the check shows the call writes the flags rather than adding to them;
        // they are read only when the sphere is inside.
        unsigned long flags = 0xFF;
        EXPECT_EQ(Viewport_Z::SphereVsFrustrum(fr, c.s, flags), c.inside);
        if (c.inside) {
            EXPECT_EQ(flags, c.flags);
        }
    }
    // The matrix form moves the centre and scales the radius by the z axis's length.
    Mat4x4 m;
    m.SetIdentity();
    // Row 3 is the translation: z = 25 x 2 + 50 = 100, and the radius 1 times the z axis's length
    // 2 gives 2, which crosses the far plane at 100.
    m.m[2][2] = 2.0f;
    m.m[3][2] = 50.0f;
    Sphere_Z out;
    unsigned long flags;
    EXPECT_EQ(Viewport_Z::SphereVsFrustrum(fr, m, Sphere_Z(Vec3f(0, 0, 25), 1), flags, out), 1);
    ExpectVec(out.m_Center, 0, 0, 100);
    EXPECT_NEAR(out.m_Radius, 2.0f, 1e-4f);   // fast reciprocal square root
    EXPECT_EQ(flags, (unsigned long)CLIP_FAR);
}

TEST(Viewport_Z, UpdateFrustrumBuildsTheCameraVolume)
{
    RendererTestEnv env;
    Renderer_Z* r = env.MakeRenderer();
    r->InitViewport(1);
    Viewport_Z* vp = r->GetViewport(0);
    // No frustum exists before the first UpdateFrustrum with a camera.
    EXPECT_EQ(vp->GetFrustrum(), nullptr);
    vp->UpdateFrustrum();   // no camera: nothing
    Node_ZHdl camera = env.CameraNode("Cam", Vec3f(1.0f, 2.0f, 3.0f));
    vp->SetCamera(camera);
    vp->UpdateFrustrum();
    Frustrum_Z* fr = vp->GetFrustrum();
    ASSERT_NE(fr, nullptr);
    const f32 f = 640.0f / (2.0f * Tan(1.0471976f * 0.5f));
    EXPECT_NEAR(vp->GetFocal(), f, 1e-3f);
    EXPECT_FLOAT_EQ(vp->GetPixelRatio(), 1.0f);
    EXPECT_FLOAT_EQ(fr->m_Near, 1.0f);
    EXPECT_FLOAT_EQ(fr->m_Far, 600.0f);
    // Corner 0 is top-left (-w/2, +h/2) on the near plane; corner 4 the same on the far one.
    ExpectVec(fr->m_Corners[0], 1.0f - 320.0f / f, 2.0f + 240.0f / f, 4.0f, 1e-4f);
    // Corner 6 is bottom-right on the far plane: 600 units past the camera at z = 3 gives 603,
    // with x and y offset by 600 times the half-size over the focal length.
    ExpectVec(fr->m_Corners[6], 1.0f + 600.0f * 320.0f / f, 2.0f - 600.0f * 240.0f / f, 603.0f, 1e-2f);
    // Side normals point inwards.
    unsigned long flags;
    EXPECT_EQ(Viewport_Z::SphereVsFrustrum(*fr, Sphere_Z(Vec3f(0, 0, 10), 0.1f), flags), 1);
    // At depth 7 the half-width is about 7 x 320 / 554 = 4.0 and the half-height about 3.0, so
    // offsets of 19 in x or 22 in y lie outside.
    EXPECT_EQ(Viewport_Z::SphereVsFrustrum(*fr, Sphere_Z(Vec3f(20, 0, 10), 0.1f), flags), 0);
    EXPECT_EQ(Viewport_Z::SphereVsFrustrum(*fr, Sphere_Z(Vec3f(0, -20, 10), 0.1f), flags), 0);
    EXPECT_GT(fr->m_SqRadius, 0.0f);
}

TEST(Viewport_Z, DrawManipulatorsStaySortedByDrawOrder)
{
    RendererTestEnv env;
    Renderer_Z* r = env.MakeRenderer();
    Viewport_Z* vp = r->GetViewport(4);
    TestDrawManip_ZHdl five = NewManip(env, "5", 5), minus = NewManip(env, "-1", -1), zero = NewManip(env, "0", 0),
                       other = NewManip(env, "x", 3);
    vp->RegisterManip(five);
    vp->RegisterManip(minus);
    vp->RegisterManip(zero);
    // The list keeps duplicates, so the same manipulator is drawn once per registration.
    vp->RegisterManip(five);   // twice: drawn twice
    gDrawLog.clear();
    DrawInfo_Z info;
    info.m_nViewportIndex = 4;
    vp->Draw(info);
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"-1@4", "0@4", "5@4", "5@4"}));
    // Draw records its viewport in the info it is given.
    EXPECT_EQ(info.m_pViewport, vp);

    vp->UnregisterManip(other);   // not in the list
    EXPECT_EQ(vp->GetNbManip(), 4);
    // Removes a single entry of a manipulator registered twice.
    vp->UnregisterManip(five);    // one entry
    EXPECT_EQ(vp->GetNbManip(), 3);
    gDrawLog.clear();
    vp->Draw(info);
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"-1@4", "0@4", "5@4"}));
    EXPECT_EQ(Viewport_Z::compareManip(&five, &minus), 1);
    EXPECT_EQ(Viewport_Z::compareManip(&minus, &five), -1);
    TestDrawManip_ZHdl none;
    // An empty handle compares equal to anything.
    EXPECT_EQ(Viewport_Z::compareManip(&none, &five), 0);
}

TEST(Viewport_Z, FitOnObjectFramesTheNamedNode)
{
    RendererTestEnv env;
    Renderer_Z* r = env.MakeRenderer();
    r->InitViewport(1);
    World_ZHdl world = env.Scene().NewWorld();
    Node_ZHdl camera = env.CameraNode("Cam");
    world->GetRoot()->AddSon(camera, 0);
    Node_ZHdl box = env.Scene().NodeAt("Box", Vec3f(0.0f, 0.0f, 50.0f), world->GetRoot());
    box->SetObject(env.Scene().NewObjectOfKind("BoxMesh", 6, 0, Sphere_Z(Vec3f(0, 0, 0), 2.0f)));
    world->GetAllNodes();
    world->Update(0.0f);
    Viewport_Z* vp = r->GetViewport(0);
    // Called before the viewport has a camera and a world, so the camera does not move.
    vp->FitOnObject(Name_Z("Box"));   // no camera or world yet: nothing
    vp->SetCamera(camera);
    vp->SetWorld(world);
    vp->FitOnObject(Name_Z("Nothing"));
    world->Update(0.0f);
    ExpectVec(camera->GetWorldTranslation(), 0, 0, 0);
    vp->FitOnObject(Name_Z("Box"));
    world->Update(0.0f);
    // Looking along +z at the sphere: centre - d x (radius + 2.5).
    ExpectVec(camera->GetWorldTranslation(), 0.0f, 0.0f, 45.5f, 1e-3f);
}

TEST(Renderer_Z, ViewportsKeepTheWorldAndCameraTheyAreGiven)
{
    RendererTestEnv env;
    Renderer_Z* r = env.MakeRenderer();
    // A game manager exists for this test only and is deleted and set to null at its end, so later
    // tests start without one.
    gData.m_pGameManager = new GameManager_Z;
    r->InitViewport(2);
    World_ZHdl town = env.Scene().NewWorld("Town"), farm = env.Scene().NewWorld("Farm");
    Node_ZHdl camera = env.CameraNode("Cam");
    r->SetWorldToVp(1, town);
    r->GetViewport(1)->SetCamera(camera);
    // Drawing must not replace the world or camera set on viewport 1.
    r->Draw();
    EXPECT_EQ((World_Z*)r->GetViewport(1)->GetWorld(), (World_Z*)town);
    EXPECT_EQ((Node_Z*)r->GetViewport(1)->GetCamera(), (Node_Z*)camera);
    EXPECT_FALSE(r->GetViewport(0)->GetWorld().IsValid());
    // The console gives a viewport another world; drawing changes neither.
    EXPECT_TRUE(gData.m_pConsole->InterpCommand("SetWorldToSplit Farm 1"));
    r->Draw();
    EXPECT_EQ((World_Z*)r->GetViewport(1)->GetWorld(), (World_Z*)farm);
    EXPECT_EQ((Node_Z*)r->GetViewport(1)->GetCamera(), (Node_Z*)camera);
    delete gData.m_pGameManager;
    gData.m_pGameManager = nullptr;
}
