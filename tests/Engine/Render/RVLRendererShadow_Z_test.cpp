/*
 * Checks the shadow pass of RVLRenderer_Z: caster nodes are queued with AddShadowRequest, then
 * DrawPostRenderEffects renders each queued level-of-detail caster and restores the screen corner.
 * ShadowScene registers the caster class, opens a frame on the overlay viewport and closes it on
 * destruction. Caster builds and keeps a caster node at the origin, and Request queues a node for
 * viewport 0. The tests cover the queue's cap, the restored corner colour and cleared depth,
 * backup reuse, skipped kinds, and an overlay draw that leaves the queue alone.
 */
#include "Support/RenderResourceEnv.h"
#include "Geometry/LodData_Z.h"
#include "Render/Viewport_Z.h"

namespace {

// A caster's instance data: counts its shadow renders and scribbles red over the corner with
// a near depth, as a silhouette render would.
class CasterData_Z : public LodData_Z {
    REGISTRY_CLASS_Z(CasterData_Z, LodData_Z)
public:
    void DrawShadowRequest(DrawInfo_Z& info) override
    {
        // The counters are static so a test can read them without a handle to each data object;
        // ShadowScene resets both before every test.
        ++s_Calls;
        EXPECT_EQ(info.m_pFog, nullptr);
        EXPECT_EQ(info.m_pNode->GetObjectDatas().GetPtr(), this);
        RVLRenderer_Z* r = static_cast<RVLRenderer_Z*>(gData.m_pRenderer);
        Vec2f p0(0.0f, 0.0f), p1(128.0f, 128.0f);
        Color red(0.5f, 0.0f, 0.0f, 1.0f);
        r->DrawQuad(p0, p1, red, 1.5f);
        // Half red comes out as 0xFE0000 because a plain quad doubles its colour, so seeing it at
        // (64, 64) shows the caster drew inside the corner.
        s_SawRed = s_SawRed || EfbRgb(64, 64) == 0xFE0000u;
    }
    static inline int s_Calls = 0;
    static inline bool s_SawRed = false;
};
HANDLE_CLASS_Z(CasterData_Z)

struct ShadowScene {
    RenderResourceEnv env;
    RVLRenderer_Z* r;
    std::vector<Node_ZHdl> casters;
    ShadowScene()
    {
        // The class must be registered before Caster creates a CasterData object by name.
        env.Scene().Manager().Register<CasterData_Z>("CasterData", "LodData");
        r = env.MakeRenderer();
        r->InitViewport(1);
        r->BeginRender();
        r->SetActiveViewport(Renderer_Z::OVERLAY_VIEWPORT);   // the corner in screen pixels
        CasterData_Z::s_Calls = 0;
        CasterData_Z::s_SawRed = false;
    }
    ~ShadowScene() { r->EndRender(); }
    // A node whose object is of the kind and whose data renders a shadow.
    Node_ZHdl Caster(u16 kind)
    {
        SceneTestEnv& s = env.Scene();
        Node_ZHdl n = s.NodeAt("Caster", VEC3F_NULL);
        n->SetObject(s.NewObjectOfKind("Lod", kind));
        n->SetObjectDatas(s.New<CasterData_ZHdl>("CasterData", "Data"));
        casters.push_back(n);
        return n;
    }
    void Request(Node_Z* node)
    {
        DrawInfo_Z info;
        info.m_pViewport = r->GetViewport(0);
        info.m_pNode = node;
        r->AddShadowRequest(info);
    }
};

} // namespace

TEST(RVLRenderer_ZShadow, NineCastersGiveEightShadowsAndTheCornerIsPutBack)
{
    ShadowScene s;
    for (int i = 0; i < 9; ++i) s.Request(s.Caster(OBJECT_LOD));
    // Nine requests go in but only eight are kept.
    EXPECT_EQ(s.r->GetNbShadowRequests(), 8);
    // The scene in the corner: blue at a near depth.
    GXHostClearEfb(0xFF2050A0u, 0x000100);
    DrawInfo_Z di;
    s.r->DrawPostRenderEffects(di);
    EXPECT_EQ(CasterData_Z::s_Calls, 8);
    EXPECT_TRUE(CasterData_Z::s_SawRed);   // the casters did draw over the corner
    EXPECT_EQ(s.r->GetNbShadowRequests(), 0);
    for (u32 p : {0u, 64u, 127u}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(EfbNear(p, p, 0x2050A0, 3)) << std::hex << EfbRgb(p, p);
        EXPECT_EQ(GXHostReadDepth(p, p), 0xFFFFFFu);   // cleared: anything drawn later passes
    }
    EXPECT_EQ(GXHostReadDepth(200, 200), 0x000100u);   // outside the corner: kept
    Bitmap_Z* backup = s.r->GetBackupBitmap();
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->GetName(), Name_Z("EFBBackupBitmap"));
    EXPECT_EQ(backup->GetFormat(), BM_FORMAT_ARGB8);
    EXPECT_EQ(backup->GetWidth(), RVLRenderer_Z::SHADOW_SIZE);
    Material_Z* material = s.r->GetBackupMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ((Bitmap_Z*)material->GetBitmap(0), backup);
    EXPECT_EQ(material->GetRenderFlags(), MAT_RFLAG_CLAMP_U | MAT_RFLAG_CLAMP_V);

    // A second pass reuses the same backup objects.
    s.Request(s.casters[0]);
    s.r->DrawPostRenderEffects(di);
    EXPECT_EQ((Bitmap_Z*)s.r->GetBackupBitmap(), backup);
}

TEST(RVLRenderer_ZShadow, NoCasterNoCopyAndOtherKindsAreSkipped)
{
    ShadowScene s;
    GXHostTraceEnable(true);
    GXHostTraceClear();
    DrawInfo_Z di;
    s.r->DrawPostRenderEffects(di);
    // With nothing queued the pass makes no copy and creates no backup bitmap.
    EXPECT_FALSE(RendererTestEnv::Traced("GXCopyTex(1)"));
    EXPECT_FALSE(s.r->GetBackupBitmap().IsValid());

    s.Request(s.Caster(OBJECT_MESH));   // not a level-of-detail object
    s.r->DrawPostRenderEffects(di);
    EXPECT_EQ(CasterData_Z::s_Calls, 0);
    // A mesh caster still causes the copy, even though its data is never asked to draw.
    EXPECT_TRUE(RendererTestEnv::Traced("GXCopyTex(1)"));
    GXHostTraceEnable(false);
}

TEST(RVLRenderer_ZShadow, TheOverlayRunsNoPostRenderPass)
{
    ShadowScene s;
    Node_ZHdl cam = s.env.CameraNode("Cam");
    World_ZHdl world = s.env.Scene().NewWorld();
    for (long i : {0L, 4L}) {
        s.r->GetViewport(i)->SetCamera(cam);
        s.r->GetViewport(i)->SetWorld(world);
    }
    s.Request(s.Caster(OBJECT_LOD));
    // Calls the base Draw directly: the overlay leaves the queued request in place, while viewport
    // 0 draws and empties the queue.
    s.r->Renderer_Z::Draw(Renderer_Z::OVERLAY_VIEWPORT);
    EXPECT_EQ(CasterData_Z::s_Calls, 0);
    EXPECT_EQ(s.r->GetNbShadowRequests(), 1);
    s.r->Renderer_Z::Draw(0L);
    EXPECT_EQ(CasterData_Z::s_Calls, 1);
    EXPECT_EQ(s.r->GetNbShadowRequests(), 0);
}
