/*
 * Tests the renderer's queue of transparent primitives: AddTransPrim copies the renderer's current
 * state into a fixed pool, and DrawTransparent draws and empties it. TransScene opens a frame on a
 * fresh renderer, builds a display list of zeros, and turns on GX host tracing. Queue stores a tag
 * in the red of each primitive's fog colour. The pass loads that colour into TEV register 1, so
 * DrawOrder reads the order of drawing back out of the trace. The tests cover sort order by kind
 * and key, pool capacity, state changes only per run, the vertex fog alpha, and lighting that
 * matches the opaque path.
 */
#include "Support/RenderResourceEnv.h"
#include "Geometry/SurfaceCache_Z.h"
#include "Render/HFog_Z.h"
#include "Render/Light_Z.h"
#include <cstring>
#include <string>

namespace {

struct TransScene {
    RenderResourceEnv env;
    RVLRenderer_Z* r;
    DisplayList_Z list;     // 32 bytes of no-ops: a call that draws nothing
    DrawInfo_Z info;

    // Opens the frame before any primitive is queued. The destructor closes it, so each test runs
    // inside a single BeginRender/EndRender pair.
    TransScene()
    {
        r = env.MakeRenderer();
        r->BeginRender();
        // The size is also the used length, so every GXCallDisplayList of this list runs all 32
        // zero bytes.
        list.m_pBuffer = AllocAlignL_Z(32, 32, "test list");
        std::memset(list.m_pBuffer, 0, 32);
        list.m_nCapacity = 32;
        list.m_nSize = 32;
        // Tracing starts after BeginRender and the trace is cleared, so the setup's own GX calls
        // never reach the trace.
        GXHostTraceEnable(true);
        GXHostTraceClear();
    }
    ~TransScene()
    {
        // Tracing stops before EndRender, so end-of-frame calls are never recorded. The list is
        // freed only after the frame that may still call it has closed.
        GXHostTraceEnable(false);
        r->EndRender();
        list.Free();
    }
    // A primitive of the given kind bits whose fog colour's red is tag / 255 (its draw loads it).
    Primitive_Z* Queue(f32 key, u32 bits, int tag, Material_Z* m = nullptr)
    {
        r->SetRenderContext(bits);
        r->SetCurrentMaterial(m);
        // The small offset keeps the red byte at the tag whether the loaded value is rounded or
        // truncated. For example, (9 / 255 + 0.001) x 255 is about 9.26, which gives 9 either way.
        r->SetFogColor(Vec3f(f32(tag) / 255.0f + 0.001f, 0.0f, 0.0f));
        return r->AddTransPrim(info, &list, key);
    }
    // Before the pass: a fog colour no primitive has, a clear trace.
    void Ready()
    {
        // Red is 0 here, and no test uses 0 as a tag. If the pass loaded the renderer's current
        // colour instead of a primitive's, an extra 0 would show up in DrawOrder. Clearing the
        // trace also drops the calls made by Queue.
        r->SetFogColor(Vec3f(0.0f, 1.0f, 0.0f));
        GXHostTraceClear();
    }
    // The tags in the order the pass loaded them.
    static std::vector<int> DrawOrder()
    {
        std::vector<int> tags;
        for (const std::string& l : RendererTestEnv::Trace()) {
            int id, red;
            // sscanf returns 2 only when both the register and the red value parse. Loads of other
            // TEV registers are skipped.
            if (sscanf(l.c_str(), "GXSetTevColor(%d, %d,", &id, &red) == 2 && id == GX_TEVREG1) tags.push_back(red);
        }
        return tags;
    }
    static size_t Count(const std::string& prefix)
    {
        size_t n = 0;
        // rfind with position 0 is a starts-with test, and the bool adds 0 or 1 to the count.
        for (const std::string& l : RendererTestEnv::Trace()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

} // namespace

TEST(RVLRenderer_ZTrans, LargerKeysAreDrawnFirst)
{
    TransScene s;
    s.Queue(5.0f, RC_LAYOUT_UNLIT, 5);
    s.Queue(9.0f, RC_LAYOUT_UNLIT, 9);
    s.Queue(1.0f, RC_LAYOUT_UNLIT, 1);
    s.Ready();
    s.r->DrawTransparent();
    // The keys 5, 9 and 1 are drawn as 9, 5, 1, so the order is descending key.
    EXPECT_EQ(TransScene::DrawOrder(), (std::vector<int>{9, 5, 1}));
    // The pass leaves the pool empty.
    EXPECT_EQ(s.r->GetNbTransPrim(), 0);
}

TEST(RVLRenderer_ZTrans, PatchAndIndexedPrimitivesComeFirst)
{
    TransScene s;
    s.Queue(100.0f, RC_LAYOUT_UNLIT, 100);
    s.Queue(1.0f, RC_LAYOUT_IDX8, 1);
    s.Queue(50.0f, RC_LAYOUT_SPRITE, 50);
    s.Queue(2.0f, RC_LAYOUT_IDX16, 2);
    s.Ready();
    s.r->DrawTransparent();
    // IDX16 (key 2) and IDX8 (key 1) are drawn in the first pass, ahead of UNLIT key 100, and each
    // pass sorts by key. The sprite (key 50) follows UNLIT key 100 in the second pass.
    EXPECT_EQ(TransScene::DrawOrder(), (std::vector<int>{2, 1, 100, 50}));
    // Pass 1 writes depth, pass 2 does not.
    const std::vector<std::string> t = RendererTestEnv::Trace();
    // at(0) is the very first traced call, so the first pass sets its depth mode before anything
    // else.
    EXPECT_EQ(t.at(0), "GXSetZMode(1, 3, 1)");
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetZMode(1, 3, 0)"));
}

TEST(RVLRenderer_ZTrans, ThePoolHoldsTwoThousandAndFortyEight)
{
    TransScene s;
    // Fills every slot of the pool with keys 0 to NB_TRANS_PRIMS - 1. Each add must succeed.
    for (int i = 0; i < RVLRenderer_Z::NB_TRANS_PRIMS; ++i) ASSERT_NE(s.r->AddTransPrim(s.info, &s.list, f32(i)), nullptr);
    EXPECT_EQ(s.r->AddTransPrim(s.info, &s.list, 1.0f), nullptr);   // the 2,049th
    GXHostTraceClear();
    s.r->DrawTransparent();
    // Each queued primitive produces exactly one call of its display list.
    EXPECT_EQ(TransScene::Count("GXCallDisplayList"), size_t(RVLRenderer_Z::NB_TRANS_PRIMS));
    EXPECT_NE(s.r->AddTransPrim(s.info, &s.list, 1.0f), nullptr);   // emptied by the pass
}

TEST(RVLRenderer_ZTrans, TheContextIsAppliedOnceForARunOfTheSameStateAndNothingWithoutPrimitives)
{
    TransScene s;
    s.r->DrawTransparent();
    // The empty pass runs with the trace on, and any call at all would fail this check.
    EXPECT_TRUE(RendererTestEnv::Trace().empty());   // nothing queued: no state change

    Material_ZHdl m = s.env.NewMaterial("Glass");
    m->SetOpacity(0.5f);
    s.Queue(3.0f, RC_LAYOUT_UNLIT | RC_BLEND, 3, m);
    s.Queue(2.0f, RC_LAYOUT_UNLIT | RC_BLEND, 2, m);
    s.Queue(1.0f, RC_LAYOUT_UNLIT, 1, m);
    s.Ready();
    s.r->DrawTransparent();
    // The two RC_BLEND primitives form one run and share a single blend setup. The plain one needs
    // a second setup, which gives two in all.
    EXPECT_EQ(TransScene::Count("GXSetBlendMode"), 2u);
    EXPECT_EQ(TransScene::Count("GXCallDisplayList"), 3u);
    // 0x80 primitives fold the material into register 0: 2 x 0.5 + 1.5 x 0.5 clamped, alpha 255 x 0.5.
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetTevColor(1, 255, 255, 255, 127)"));
}

TEST(RVLRenderer_ZTrans, PatchFogWritesTheVertexAlpha)
{
    TransScene s;
    const f32 heights[9] = {-10.0f, 0.0f, 0.5f, 100.0f, 254.9f, 255.0f, 300.0f, 17.0f, 1e9f};
    std::vector<f32> positions;
    // Each vertex is (3, y, -2), with only the height changing.
    for (f32 y : heights) positions.insert(positions.end(), {3.0f, y, -2.0f});
    std::vector<u8> colors(9 * 4, 0x11);
    // Slot 0 holds the positions and slot 2 holds the colours that the pass writes into. The
    // colours start at 0x11 in every byte.
    void* set[4] = {positions.data(), nullptr, colors.data(), nullptr};
    Primitive_Z* p = s.Queue(1.0f, RC_LAYOUT_IDX8 | RC_VERTEX_FOG, 1);
    ASSERT_NE(p, nullptr);
    p->m_pArraySet = set;
    // Nine vertices are given, three rows of three.
    p->m_nGridSize = 2;
    // The plane (0, 1, 0, 0) makes each vertex's fog value its height y.
    p->m_FogPlane = Vec4f(0.0f, 1.0f, 0.0f, 0.0f);
    s.r->DrawTransparent();
    // The height is truncated and clamped to 0..255: -10 gives 0, 0.5 gives 0, 254.9 gives 254,
    // 300 and 1e9 give 255.
    const u8 expected[9] = {0, 0, 0, 100, 254, 255, 255, 17, 255};
    for (int v = 0; v < 9; ++v) EXPECT_EQ(GetFogAlpha(&colors[size_t(4 * v)]), expected[v]) << v;
}

// The one place that says which byte of a host colour holds the fog factor: both writers
// (the patch fog of the geometry and the patch fog of the transparent pass) agree on it.
TEST(RVLRenderer_ZTrans, BothFogWritersPutTheFactorInTheColoursAlphaByte)
{
    TransScene s;
    HFog_ZHdl fog = s.env.Scene().New<HFog_ZHdl>("HFog", "Fog");
    fog->SetEnabled(1);
    // The y scale of 10 sets the fog's height range against the sample heights from -1 to 20.
    fog->SetScale(Vec3f(1.0f, 10.0f, 1.0f));
    Node_ZHdl fogNode = s.env.Scene().NodeAt("FogNode", VEC3F_NULL), drawn = s.env.Scene().NodeAt("Drawn", VEC3F_NULL);
    fog->UpdateObject(fogNode, nullptr);
    s.info.m_pFog = fog;
    s.info.m_pNode = drawn;
    s.info.m_nLevelOfDetail = 2;
    std::vector<Vec3f> positions;
    for (f32 y : {-1.0f, 0.0f, 1.0f, 2.5f, 5.0f, 7.5f, 9.0f, 9.99f, 20.0f}) positions.push_back(Vec3f(1.0f, y, 2.0f));
    const u8 rgba[4] = {0x11, 0x22, 0x33, 0x44};
    std::vector<u8> geometry, queued;
    for (int v = 0; v < 9; ++v) geometry.insert(geometry.end(), rgba, rgba + 4);
    // Both writers start from byte-identical colours, so the equality check below compares only
    // what each one wrote.
    queued = geometry;

    Patch_Z patch;
    patch.m_pPositions = positions.data();
    patch.m_pColors = (u32*)geometry.data();
    // The geometry writer works in place on the patch's colour words.
    ApplyFogOnPatch(s.info, &patch);

    void* set[4] = {positions.data(), nullptr, queued.data(), nullptr};
    Primitive_Z* p = s.Queue(1.0f, RC_LAYOUT_IDX8 | RC_VERTEX_FOG, 1);
    ASSERT_NE(p, nullptr);
    p->m_pArraySet = set;
    p->m_nGridSize = 2;
    // The queued primitive takes its plane from the same DrawInfo, so both writers share their
    // inputs.
    GetFogPlane(s.info, p->m_FogPlane);
    s.r->DrawTransparent();

    const u8 factors[9] = {0, 0, 25, 64, 128, 192, 230, 255, 255};
    EXPECT_EQ(geometry, queued);
    for (int v = 0; v < 9; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(geometry[size_t(4 * v + 3)], factors[v]);
        EXPECT_EQ(GetFogAlpha(&geometry[size_t(4 * v)]), factors[v]);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(geometry[size_t(4 * v + c)], rgba[c]);   // R, G, B untouched
    }
}

TEST(RVLRenderer_ZTrans, AddTransPrimTakesTheRenderersState)
{
    TransScene s;
    Material_ZHdl m = s.env.NewMaterial("Bound");
    Light_ZHdl light = s.env.Scene().New<Light_ZHdl>("Light", "L");
    Node_ZHdl node = s.env.Scene().NodeAt("N", VEC3F_NULL);
    s.info.m_pLight = light;
    s.info.m_pNode = node;
    s.info.m_WorldToCamera.SetIdentity();
    s.info.m_WorldToCamera.m[3][0] = 4.0f;
    Mat4x4 l2c;
    l2c.SetIdentity();
    l2c.m[3][1] = 6.0f;
    s.r->SetLocal2Cam(l2c);
    // The context is reset to 0 first, so after AddRenderContext only RC_LAYOUT_AMB is set, and
    // the primitive must capture exactly that.
    s.r->SetRenderContext(0u);
    s.r->SetActiveMaterial(m, GX_COLOR1A1);
    s.r->AddRenderContext(RC_LAYOUT_AMB);
    s.r->SetFogColor(Vec3f(0.25f, 0.5f, 0.75f));
    Primitive_Z* p = s.r->AddTransPrim(s.info, &s.list, 7.5f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nRenderContext, RC_LAYOUT_AMB);
    EXPECT_EQ(p->m_pMaterial, (Material_Z*)m);
    EXPECT_EQ(p->m_pDisplayList, &s.list);
    // The matrix set with m[3][1] = 6 is read back at [1][3], so the primitive keeps it
    // transposed.
    EXPECT_EQ(p->m_Local2Cam[1][3], 6.0f);
    EXPECT_EQ(p->m_WorldToCamera.m[3][0], 4.0f);
    EXPECT_EQ(p->m_pLight, (Light_Z*)light);
    EXPECT_EQ(p->m_pNode, (Node_Z*)node);
    ExpectVec(p->m_FogColor, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(p->m_fKey, 7.5f);
    // The first slot taken from the pool leaves the next free index at 1.
    EXPECT_EQ(p->m_nNext, 1);
}

TEST(RVLRenderer_ZTrans, AQueuedLitPrimitiveIsLitFromTheSideOfTheOpaqueDraws)
{
    TransScene s;
    Light_ZHdl light = s.env.Scene().New<Light_ZHdl>("Light", "Sun");
    light->SetDirection(Vec3f(0.3f, -0.5f, 0.8f));
    light->SetColor(Vec3f(1.0f, 0.5f, 0.25f));
    Node_ZHdl node = s.env.Scene().NodeAt("N", Vec3f(1.0f, 2.0f, 3.0f));
    s.info.m_pLight = light;
    s.info.m_pNode = node;
    // A camera turned a quarter about y and moved: every column of its matrix counts.
    Mat4x4& w2c = s.info.m_WorldToCamera;
    w2c.SetIdentity();
    // Rotates a quarter turn about y. The translation row below fills the fourth row, so every
    // column differs from identity.
    w2c.m[0][0] = 0.0f, w2c.m[0][2] = -1.0f, w2c.m[2][0] = 1.0f, w2c.m[2][2] = 0.0f;
    w2c.m[3][0] = 0.5f, w2c.m[3][1] = -1.0f, w2c.m[3][2] = 7.0f;
    // Keeps the matrix in the engine's form before the pass, for the conversion below.
    const Mat4x4 engineForm = w2c;
    s.Queue(1.0f, 0u, 1);   // no kind bit: a lit primitive of the second pass
    s.Ready();
    s.r->DrawTransparent();
    // Copied by value, because the SetLight call below rewrites hardware light 0.
    const GXLightObj queued = s.r->GetHardwareLight(0);
    // The opaque draws hand SetLight the matrix with its third column negated.
    Mat4x4 consoleForm = engineForm;
    for (auto& row : consoleForm.m) row[2] = -row[2];
    // Loads the same light directly, the way the opaque draws would. The queued primitive must
    // have produced the same position and direction in camera space.
    s.r->SetLight(light, consoleForm, node);
    const GXLightObj& direct = s.r->GetHardwareLight(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(queued.pos[i], direct.pos[i]) << i;
        EXPECT_FLOAT_EQ(queued.dir[i], direct.dir[i]) << i;
    }
}
