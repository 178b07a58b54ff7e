#include "Engine/Render/RenderResourceEnv.h"
#include "Render/Light_Z.h"
#include <cstring>
#include <string>

namespace {

struct TransScene {
    RenderResourceEnv env;
    RVLRenderer_Z* r;
    DisplayList_Z list;     // 32 bytes of no-ops: a call that draws nothing
    DrawInfo_Z info;

    TransScene()
    {
        r = env.MakeRenderer();
        r->BeginRender();
        list.m_pBuffer = AllocAlignL_Z(32, 32, "test list");
        std::memset(list.m_pBuffer, 0, 32);
        list.m_nCapacity = 32;
        list.m_nSize = 32;
        GXHostTraceEnable(true);
        GXHostTraceClear();
    }
    ~TransScene()
    {
        GXHostTraceEnable(false);
        r->EndRender();
        list.Free();
    }
    // A primitive of the given kind bits whose fog colour's red is tag / 255 (its draw loads it).
    Primitive_Z* Queue(f32 key, u32 bits, int tag, Material_Z* m = nullptr)
    {
        r->SetRenderContext(bits);
        r->SetCurrentMaterial(m);
        r->SetFogColor(Vec3f(f32(tag) / 255.0f + 0.001f, 0.0f, 0.0f));
        return r->AddTransPrim(info, &list, key);
    }
    // Before the pass: a fog colour no primitive has, a clear trace.
    void Ready()
    {
        r->SetFogColor(Vec3f(0.0f, 1.0f, 0.0f));
        GXHostTraceClear();
    }
    // The tags in the order the pass loaded them.
    static std::vector<int> DrawOrder()
    {
        std::vector<int> tags;
        for (const std::string& l : RendererTestEnv::Trace()) {
            int id, red;
            if (sscanf(l.c_str(), "GXSetTevColor(%d, %d,", &id, &red) == 2 && id == GX_TEVREG1) tags.push_back(red);
        }
        return tags;
    }
    static size_t Count(const std::string& prefix)
    {
        size_t n = 0;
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
    EXPECT_EQ(TransScene::DrawOrder(), (std::vector<int>{9, 5, 1}));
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
    EXPECT_EQ(TransScene::DrawOrder(), (std::vector<int>{2, 1, 100, 50}));
    // Pass 1 writes depth, pass 2 does not.
    const std::vector<std::string> t = RendererTestEnv::Trace();
    EXPECT_EQ(t.at(0), "GXSetZMode(1, 3, 1)");
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetZMode(1, 3, 0)"));
}

TEST(RVLRenderer_ZTrans, ThePoolHoldsTwoThousandAndFortyEight)
{
    TransScene s;
    for (int i = 0; i < RVLRenderer_Z::NB_TRANS_PRIMS; ++i) ASSERT_NE(s.r->AddTransPrim(s.info, &s.list, f32(i)), nullptr);
    EXPECT_EQ(s.r->AddTransPrim(s.info, &s.list, 1.0f), nullptr);   // the 2,049th
    GXHostTraceClear();
    s.r->DrawTransparent();
    EXPECT_EQ(TransScene::Count("GXCallDisplayList"), size_t(RVLRenderer_Z::NB_TRANS_PRIMS));
    EXPECT_NE(s.r->AddTransPrim(s.info, &s.list, 1.0f), nullptr);   // emptied by the pass
}

TEST(RVLRenderer_ZTrans, TheContextIsAppliedOnceForARunOfTheSameStateAndNothingWithoutPrimitives)
{
    TransScene s;
    s.r->DrawTransparent();
    EXPECT_TRUE(RendererTestEnv::Trace().empty());   // nothing queued: no state change

    Material_ZHdl m = s.env.NewMaterial("Glass");
    m->SetOpacity(0.5f);
    s.Queue(3.0f, RC_LAYOUT_UNLIT | RC_BLEND, 3, m);
    s.Queue(2.0f, RC_LAYOUT_UNLIT | RC_BLEND, 2, m);
    s.Queue(1.0f, RC_LAYOUT_UNLIT, 1, m);
    s.Ready();
    s.r->DrawTransparent();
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
    for (f32 y : heights) positions.insert(positions.end(), {3.0f, y, -2.0f});
    std::vector<u8> colors(9 * 4, 0x11);
    void* set[4] = {positions.data(), nullptr, colors.data(), nullptr};
    Primitive_Z* p = s.Queue(1.0f, RC_LAYOUT_IDX8 | RC_VERTEX_FOG, 1);
    ASSERT_NE(p, nullptr);
    p->m_pArraySet = set;
    p->m_nGridSize = 2;
    p->m_FogPlane = Vec4f(0.0f, 1.0f, 0.0f, 0.0f);
    s.r->DrawTransparent();
    const u8 expected[9] = {0, 0, 0, 100, 254, 255, 255, 17, 255};
    for (int v = 0; v < 9; ++v) {
        EXPECT_EQ(colors[size_t(4 * v + 3)], expected[v]) << v;
        EXPECT_EQ(colors[size_t(4 * v)], 0x11) << v;   // colour bytes untouched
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
    s.r->SetRenderContext(0u);
    s.r->SetActiveMaterial(m, GX_COLOR1A1);
    s.r->AddRenderContext(RC_LAYOUT_AMB);
    s.r->SetFogColor(Vec3f(0.25f, 0.5f, 0.75f));
    Primitive_Z* p = s.r->AddTransPrim(s.info, &s.list, 7.5f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nRenderContext, RC_LAYOUT_AMB);
    EXPECT_EQ(p->m_pMaterial, (Material_Z*)m);
    EXPECT_EQ(p->m_pDisplayList, &s.list);
    EXPECT_EQ(p->m_Local2Cam[1][3], 6.0f);
    EXPECT_EQ(p->m_WorldToCamera.m[3][0], 4.0f);
    EXPECT_EQ(p->m_pLight, (Light_Z*)light);
    EXPECT_EQ(p->m_pNode, (Node_Z*)node);
    ExpectVec(p->m_FogColor, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(p->m_fKey, 7.5f);
    EXPECT_EQ(p->m_nNext, 1);
}
