/*
 * Tests the in-game object layers, a perspective one and an orthographic one, which place scene
 * nodes by screen position, draw them into one of the renderer's five viewports and keep their
 * rectangle in step with the screen size. A recording object class, registered by the fixture,
 * appends each draw to a global list so tests can check draw order, light and clip flags without
 * reading pixels. Each test builds a layer through the fixture, places nodes or activates the
 * layer on a viewport index, runs a frame, then inspects recorded draws, node transforms or traced
 * graphics calls.
 */
#include "Support/RendererTestEnv.h"
#include "Render/InGameObjectsRVL_Z.h"
#include "Render/InGameOrthoObjectsRVL_Z.h"
#include "Render/Light_Z.h"
#include "Render/Viewport_Z.h"
#include "System/SystemDatas_Z.h"
#include <string>
#include <vector>

namespace {

// One entry per Draw call: the object's tag, the light the draw context carried and its clip
// flags.
struct Drawn { std::string node; Light_Z* light; u32 clip; };
// Global so the object's Draw can reach it; the fixture clears it so each test sees only its own
// draws.
std::vector<Drawn> gDrawn;

// A scene object that records the node it is drawn for, with the context's light.
class RecordObject_Z : public Object_Z {
    REGISTRY_CLASS_Z(RecordObject_Z, Object_Z)
public:
    void Draw(DrawInfo_Z& info, ObjectDatas_Z*) override
    {
        gDrawn.push_back({m_Tag, info.m_pLight, info.m_nClipFlags});
    }
    std::string m_Tag;
};
HANDLE_CLASS_Z(RecordObject_Z)

struct LayerEnv : RendererTestEnv {
    LayerEnv()
    {
        gDrawn.clear();
        r = MakeRenderer();
        // Must be registered before Drawable asks the manager for a RecordObject by class name.
        Scene().Manager().Register<RecordObject_Z>("RecordObject", "Object");
    }
    BaseObject_ZHdl Layer(const char* cls = "InGameObjects")
    {
        // Created by class name through the manager, so one helper yields either layer kind; the
        // object is always named Layer.
        return Scene().Manager().NewObject(Name_Z(cls), Name_Z("Layer"));
    }
    // A node carrying a recording object, at local translation t under father.
    Node_ZHdl Drawable(const char* name, const Vec3f& t, Node_Z* father)
    {
        Node_ZHdl n = Scene().NodeAt(name, t, father);
        // Node, object and tag all share the given name, so recorded entries can be matched to
        // nodes.
        RecordObject_ZHdl o = Scene().Manager().NewObject(Name_Z("RecordObject"), Name_Z(name));
        o->m_Tag = name;
        n->SetObject(o);
        return n;
    }
    RVLRenderer_Z* r = nullptr;
};

struct LayerRect { long l, t, r, b; bool operator==(const LayerRect&) const = default; };
LayerRect RectOf(InGameObjects_Z* layer)
{
    LayerRect out;
    // The last two values act as right and bottom edges: in the depth-clear test 110 and 220 give
    // a 100 x 200 box at (10, 20).
    layer->GetPosAndSize(out.l, out.t, out.r, out.b);
    return out;
}

} // namespace

TEST(InGameObjects_Z, RectangleClampsAndFollowsTheScreenSize)
{
    LayerEnv env;
    InGameObjects_ZHdl layer = env.Layer();
    ASSERT_TRUE(layer.IsValid());
    EXPECT_TRUE(layer->GetCameraNode().IsValid());
    // Edges outside the 640 x 480 screen are held to it: left -10 becomes 0, right and bottom
    // 10000 become 640 and 480.
    layer->SetPosAndSize(-10, 0, 10000, 10000);
    EXPECT_EQ(RectOf(layer), (LayerRect{0, 0, 640, 480}));

    layer->ActivateDatas(Renderer_Z::OVERLAY_VIEWPORT);
    EXPECT_TRUE(layer->IsActive());
    // Activation adds one manipulator to the overlay viewport, index 4; deactivation below removes
    // it.
    EXPECT_EQ(env.r->GetViewport(4)->GetNbManip(), 1);
    env.r->ResizeScreen(320, 240);
    EXPECT_EQ(RectOf(layer), (LayerRect{0, 0, 320, 240}));
    // Set on a 320 x 240 screen; the rectangle scales with the screen, so 3, 5, 101, 77 become 6,
    // 10, 202, 154 at 640 x 480 and return exactly when shrunk back.
    layer->SetPosAndSize(3, 5, 101, 77);
    env.r->ResizeScreen(640, 480);
    EXPECT_EQ(RectOf(layer), (LayerRect{6, 10, 202, 154}));
    env.r->ResizeScreen(320, 240);
    EXPECT_EQ(RectOf(layer), (LayerRect{3, 5, 101, 77}));
    env.r->ResizeScreen(640, 480);

    // Active already: another index changes nothing; deactivation leaves the viewport.
    layer->ActivateDatas(0);
    // Still 4: activating an already active layer ignores the new index.
    EXPECT_EQ(layer->GetViewportIndex(), 4);
    layer->DeactivateDatas();
    EXPECT_FALSE(layer->IsActive());
    EXPECT_EQ(env.r->GetViewport(4)->GetNbManip(), 0);
}

TEST(InGameObjects_Z, PerspectivePlacementRoundTrips)
{
    LayerEnv env;
    InGameObjects_ZHdl layer = env.Layer();
    layer->SetPosAndSize(0, 0, 640, 480);
    Node_ZHdl n = env.Scene().NodeAt("N", Vec3f(0.0f, 0.0f, 0.0f));
    // With near 1 the depth reads back as given; the near 0 case sets depth 1 and reads back 16 x
    // 3.5 - 2.5 = 53.5.
    struct Case { Vec2f p; f32 depth; char near; f32 depthRead; };
    const Case cases[] = {{Vec2f(320.0f, 240.0f), 0.0f, 1, 0.0f},
                          {Vec2f(100.0f, 50.0f), 1.5f, 1, 1.5f},
                          {Vec2f(600.0f, 400.0f), 1.0f, 0, 16.0f * 3.5f - 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.x);
        layer->SetTranslation(n, c.p, c.depth, c.near);
        const Vec3f& t = n->GetTranslation();
        // The projection of the layer (x = -sx x / z, y = sy A y / z) lands on the pixel.
        const f32 a = 640.0f / 480.0f;
        // Inverts the layer's projection on a 640 x 480 rectangle: pixel x = 320 + (-x / z) x 320,
        // pixel y = 240 - (A y / z) x 240 with A = 4/3; the centre pixel needs x = y = 0.
        EXPECT_NEAR(320.0f + (-t.x / t.z) * 320.0f, c.p.x, 1e-3f);
        EXPECT_NEAR(240.0f - (a * t.y / t.z) * 240.0f, c.p.y, 1e-3f);
        const Vec3f back = layer->GetTranslation(n);
        EXPECT_NEAR(back.x, c.p.x, 1e-3f);
        EXPECT_NEAR(back.y, c.p.y, 1e-3f);
        EXPECT_NEAR(back.z, c.depthRead, 1e-3f);
    }
    layer->SetScale(n, Vec3f(2.0f, 3.0f, 9.0f));
    // x is stored negated, matching the -x of the projection, and the given z of 9 comes out as 3;
    // reading back restores only the sign.
    EXPECT_EQ(n->GetScale(), Vec3f(-2.0f, 3.0f, 3.0f));
    EXPECT_EQ(layer->GetScale(n), Vec3f(2.0f, 3.0f, 3.0f));
}

TEST(InGameObjects_Z, DrawsFarthestFirstAndSkipsHiddenNodes)
{
    LayerEnv env;
    InGameObjects_ZHdl layer = env.Layer();
    layer->SetPosAndSize(0, 0, 640, 480);
    Node_ZHdl root = env.Scene().NodeAt("Root", Vec3f(0.0f, 0.0f, 0.0f));
    Node_ZHdl nearNode = env.Drawable("Near", Vec3f(0.0f, 0.0f, 1.0f), root);
    Node_ZHdl farNode = env.Drawable("Far", Vec3f(0.0f, 0.0f, 3.0f), root);
    Node_ZHdl hidden = env.Drawable("Hidden", Vec3f(0.0f, 0.0f, 2.0f), root);
    // Depths under the root: Near 1, Hidden 2, Son 2.5 through its father, Far 3.
    Node_ZHdl son = env.Drawable("Son", Vec3f(0.0f, 0.0f, 0.5f), hidden);   // world z 2.5
    // Only Hidden itself is flagged; its son is still drawn, as the recorded order shows.
    hidden->SetFlags(hidden->GetFlags() | NODE_NOT_DRAWN);
    root->InitNode();

    // The layer's light; a node linked to the system's default light keeps it.
    Light_ZHdl layerLight = env.Scene().Manager().NewObject(Name_Z("Light"), Name_Z("LayerLight"));
    Node_ZHdl lightNode = env.Scene().NodeAt("LightNode", Vec3f(0.0f, 0.0f, 0.0f));
    lightNode->SetObject(layerLight);
    Node_ZHdl none;
    layer->SetLights(lightNode, none, none, none);
    // A node on the system default light is drawn with the layer's light, while Far keeps its own.
    nearNode->SetLight(gData.m_pSystemDatas->GetDefaultLight());
    Light_ZHdl own = env.Scene().Manager().NewObject(Name_Z("Light"), Name_Z("OwnLight"));
    farNode->SetLight(own);

    layer->SetRoot(root);
    layer->GetAllNodes();
    // All five nodes are listed, Root and Hidden included, though only three get recorded.
    EXPECT_EQ(layer->GetDrawList().GetSize(), 5);
    layer->ActivateDatas(4);
    EXPECT_FALSE(env.r->GetViewport(4)->GetCamera().IsValid());
    RendererTestEnv::Frame(env.r);

    // Root has no object and Hidden is skipped; the rest come by decreasing depth, 3, 2.5, 1.
    ASSERT_EQ(gDrawn.size(), 3u);
    EXPECT_EQ(gDrawn[0].node, "Far");
    EXPECT_EQ(gDrawn[1].node, "Son");
    EXPECT_EQ(gDrawn[2].node, "Near");
    EXPECT_EQ(gDrawn[0].light, (Light_Z*)own);
    EXPECT_EQ(gDrawn[2].light, (Light_Z*)layerLight);
    EXPECT_EQ(gDrawn[0].clip, 0x20u);
    // The overlay had no camera: it got the layer's.
    EXPECT_EQ((Node_Z*)env.r->GetViewport(4)->GetCamera(), (Node_Z*)layer->GetCameraNode());

    // Inactive: nothing drawn.
    gDrawn.clear();
    layer->DeactivateDatas();
    // An inactive layer records nothing even when drawn directly into the viewport.
    layer->Draw(env.r->GetViewport(4));
    EXPECT_TRUE(gDrawn.empty());
}

TEST(InGameObjects_Z, AViewportIndexOutsideTheViewportsIsRefused)
{
    LayerEnv env;
    InGameObjects_ZHdl layer = env.Layer();
    for (const long index : {-1L, 5L, 40L, 1L << 40}) {
        SCOPED_TRACE(index);
        // Each refused index leaves the layer inactive, keeps its previous index 0 and logs a
        // message naming the index.
        layer->ActivateDatas(index);
        EXPECT_FALSE(layer->IsActive());
        EXPECT_EQ(layer->GetViewportIndex(), 0);   // the index it had
        EXPECT_TRUE(env.Scene().Said("InGameObjects : viewport " + std::to_string(index) + " is not one of the 5"));
        layer->Draw(env.r->GetViewport(0));         // refused, so nothing to draw
    }
    layer->ActivateDatas(3);
    EXPECT_TRUE(layer->IsActive());
    EXPECT_EQ(layer->GetViewportIndex(), 3);
    layer->DeactivateDatas();
}

TEST(InGameObjects_Z, EqualDepthsCompareEqual)
{
    LayerEnv env;
    Node_ZHdl a = env.Scene().NodeAt("A", Vec3f(1.0f, 0.0f, 2.0f));
    Node_ZHdl b = env.Scene().NodeAt("B", Vec3f(-1.0f, 5.0f, 2.0f));
    Node_ZHdl c = env.Scene().NodeAt("C", Vec3f(0.0f, 0.0f, 3.0f));
    Node_ZHdl null;
    // Only z is compared: A and B differ in x and y but share z 2, so they tie; C at z 3 compares
    // greater; an empty handle compares less.
    EXPECT_EQ(compareInGameNodes(&a, &b), 0);
    EXPECT_EQ(compareInGameNodes(&c, &a), 1);
    EXPECT_EQ(compareInGameNodes(&a, &c), -1);
    EXPECT_EQ(compareInGameNodes(&null, &a), -1);
}

TEST(InGameOrthoObjects_Z, NormalisedPlacementAndWideScreen)
{
    LayerEnv env;
    InGameOrthoObjects_ZHdl layer = env.Layer("InGameOrthoObjects");
    ASSERT_TRUE(layer.IsValid());
    Node_ZHdl n = env.Scene().NodeAt("N", Vec3f(0.0f, 0.0f, 0.0f));
    // A normalised screen point: x 0.75 becomes node x 0.25, y 1 becomes 0.375 and depth 1 becomes
    // z 3.5; reading back returns point and depth as given.
    layer->SetTranslation(n, Vec2f(0.75f, 1.0f), 1.0f, 0);
    EXPECT_FLOAT_EQ(n->GetTranslation().x, 0.25f);
    EXPECT_NEAR(n->GetTranslation().y, 0.5f * 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(n->GetTranslation().z, 3.5f);
    const Vec3f back = layer->GetTranslation(n);
    EXPECT_FLOAT_EQ(back.x, 0.75f);
    EXPECT_FLOAT_EQ(back.y, 1.0f);
    EXPECT_FLOAT_EQ(back.z, 1.0f);
    // Under a father scaled by 2: relative to its world scale.
    Node_ZHdl father = env.Scene().NodeAt("Father", Vec3f(0.0f, 0.0f, 0.0f));
    father->SetScale(Vec3f(2.0f, 2.0f, 2.0f));
    Node_ZHdl son = env.Scene().NodeAt("Son", Vec3f(0.0f, 0.0f, 0.0f), father);
    father->InitNode();
    // Under a father of world scale 2 the same call gives x 0.5, y 0.5 / (8/3) = 0.1875 and z 2.
    layer->SetTranslation(son, Vec2f(1.0f, 0.5f), 4.0f, 0);
    EXPECT_NEAR(son->GetTranslation().x, 0.5f, 1e-4f);
    EXPECT_NEAR(son->GetTranslation().y, 0.5f / (2.0f * 4.0f / 3.0f), 1e-4f);
    EXPECT_NEAR(son->GetTranslation().z, 2.0f, 1e-4f);
    const Quat q(0.5f, 0.5f, 0.5f, 0.5f);
    layer->SetRotation(n, q);
    EXPECT_EQ(layer->GetRotation(n).x, 0.5f);

    // 4:3: scales unchanged; 16:9: x narrowed by 3/4 in the node, read back as given.
    layer->SetScale(n, Vec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(n->GetScale(), Vec3f(1.0f, 2.0f, 3.0f));
    // With 16:9 set on the host, x scale 1 is stored as 0.75 in the node and read back as 1.
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    layer->SetScale(n, Vec3f(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(n->GetScale().x, 0.75f);
    EXPECT_FLOAT_EQ(layer->GetScale(n).x, 1.0f);

    // The orthographic projection: x of the box [-0.5/k, 0.5/k], k = 0.9766764 on 16:9.
    f32 m[4][4];
    // m[0][0] x 0.5 equals the wide k, m[1][1] x 0.375 equals 1 so y spans [-0.375, 0.375], and
    // eye z -1 and -10 map to depth -1 and 0.
    InGameOrtho(INGAME_ORTHO_WIDE_K, m);
    EXPECT_FLOAT_EQ(m[0][0] * 0.5f, 0.9766764f);
    EXPECT_FLOAT_EQ(m[1][1] * 0.375f, 1.0f);
    EXPECT_FLOAT_EQ(m[2][2] * -1.0f + m[2][3], -1.0f);   // depth 1 and 10 bound the range
    EXPECT_NEAR(m[2][2] * -10.0f + m[2][3], 0.0f, 1e-6f);
    f32 p[4][4];
    // For eye depth d, z / w is -p[2][2] + p[2][3] / d: d = 319/320 maps to 0 and d = 319 maps to
    // -1.
    InGamePerspective(1.0f, 1.0f, p);
    EXPECT_NEAR(-p[2][2] + p[2][3] / (319.0f / 320.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(-p[2][2] + p[2][3] / 319.0f, -1.0f, 1e-6f);
}

TEST(InGameObjectsRVL_Z, ClearsTheRectangleDepthAndSetsItsViewport)
{
    LayerEnv env;
    InGameObjects_ZHdl layer = env.Layer();
    layer->SetPosAndSize(10, 20, 110, 220);
    // With depth clearing on, the frame clears depth over the layer's rectangle and limits
    // viewport and scissor to it, as the traced calls show.
    layer->SetClearZ(1);
    layer->ActivateDatas(4);
    GXHostTraceEnable(true);
    GXHostTraceClear();
    RendererTestEnv::Frame(env.r);
    EXPECT_TRUE(RendererTestEnv::Traced("GXHostClearDepth(10, 20, 100, 200, 0xFFFFFF)")) << "the depth clear";
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetViewport(10, 20, 100, 200, 0, 1)"));
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetScissor(10, 20, 100, 200)"));
}
