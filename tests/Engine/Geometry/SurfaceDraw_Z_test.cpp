/*
 * Checks how grid-cached surfaces evaluate their patches, choose a level of detail, hold
 * tessellated grids in a slot cache, draw with materials, omni lights and received shadows, and
 * read surface and per-instance records. DrawEnv ties one SurfaceCache_Z to gData for its lifetime
 * and builds the material animations that records name. It loads each surface from a payload
 * written from a SurfaceRecord. The draw checks fill DrawInfo_Z with positions, the cache and the
 * owning surface before each Draw, then read how many grids were filled. Hill supplies a tilted
 * plane with one constant vertex colour.
 */
#include "Support/SurfaceTestEnv.h"
#include "Geometry/SurfaceCache_Z.h"
#include "Render/Omni_Z.h"
#include <gtest/gtest.h>
#include <memory>

namespace SurfaceDraw_Z_testSuite {

// The surface set-up with a renderer and a grid cache of its own, and surfaces read whole
// from the data kit's record.
class DrawEnv {
public:
    SurfaceEnv s;
    std::unique_ptr<SurfaceCache_Z> cache;

    // The cache is built in the initializer list, so it exists before gData is pointed at it. The
    // default of 1000 slots is what the eviction check overruns by one.
    explicit DrawEnv(s32 slots = 1000) : cache(std::make_unique<SurfaceCache_Z>(slots))
    {
        s.env.MakeRenderer();
        gData.m_pSurfaceCache = cache.get();
    }
    ~DrawEnv()
    {
        // Placed nodes are dropped while gData still points at this cache. The cache itself goes
        // with the unique_ptr after the body runs.
        m_Nodes.clear();
        gData.m_pSurfaceCache = nullptr;
    }
    SurfaceRVL_ZHdl Load(const char* name, const SurfaceRecord& rec, bool* failed = nullptr)
    {
        // Each patch's material animation, named as the record names it, driving a material.
        for (const SurfacePatchRecord& p : rec.shape.patches) {
            // A material name seen before reuses its animation, so every patch and every later
            // Load using that name shares one MaterialAnim_Z.
            if (m_Anims.count(p.material)) continue;
            Material_ZHdl m = s.env.Keep(s.env.Scene().New<Material_ZHdl>("Material", (p.material + "Colour").c_str()));
            MaterialAnim_ZHdl a = s.env.Keep(s.env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", p.material.c_str()));
            a->SetMaterial(m);
            m_Anims[p.material] = a;
        }
        PayloadWriter w;
        WriteSurface(w, name, rec);
        // When failed is given, a refused payload is reported through it rather than ending the
        // check. The kept handle can still be queried, which is how the reader check sees an empty
        // patch array.
        return s.env.Keep(s.env.Load<SurfaceRVL_ZHdl>("Surface", name, w, failed));
    }
    // A node showing the surface, and a drawing context on it from the camera at the origin.
    Node_Z* Place(const SurfaceRVL_ZHdl& surface, const Vec3f& t)
    {
        Node_ZHdl n = s.Place("SurfNode", surface, t);
        n->InitNode();
        m_Nodes.push_back(n);
        return n;
    }
    void Context(DrawInfo_Z& info, Node_Z* node)
    {
        s.env.Context(info, node);
        // Clip flags are cleared and positions are left null. Checks that call the full Draw
        // overload set m_pPositions, the cache and the surface themselves.
        info.m_nClipFlags = 0;
        info.m_pPositions = nullptr;
    }

private:
    std::vector<Node_ZHdl> m_Nodes;
    std::map<std::string, MaterialAnim_ZHdl> m_Anims;
};

// Builds n by n patches of side 1 starting at (-1, -1): Hill(1) spans -1 to 0 and Hill(2) has 4
// patches. Height is 0.25(x + z) and every colour is (0.5, 0.8, 0.3).
SurfaceRecord Hill(int n = 2, const std::string& material = "HillMat")
{
    return MakeHeightSurface(
        n, n, 1.0f, -1.0f, -1.0f, material, [](float x, float z) { return 0.25f * (x + z); },
        [](float, float) { return SceneVec3{0.5f, 0.8f, 0.3f}; });
}

// ---- control points and evaluation ---------------------------------------------------------

TEST(SurfacePatch, ReversedEdgesGiveTheGridsControlPoints)
{
    DrawEnv d;
    // Edges 2 and 3 of every patch run backwards: the control points are still the grid's.
    SurfaceRVL_ZHdl s = d.Load("Flat", Hill(1));
    Vec3f P[4][4];
    ASSERT_TRUE(s->GetQuadPatchCtrlPoint(s->GetPatches()[0], P));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Control points sit a third apart, so c = 3 gives x = 0. Height follows the same
            // plane, which puts P[0][0] at (-1, -0.5, -1).
            const f32 x = -1.0f + f32(c) / 3.0f, z = -1.0f + f32(r) / 3.0f;
            ExpectVec(P[r][c], x, 0.25f * (x + z), z, 1e-5f);
        }
    Vec3f du, dv;
    // u follows x and v follows z, so (0.5, 0.25) lands at x = -0.5, z = -0.75, height 0.25 *
    // -1.25 = -0.3125. The tangents carry the plane's slope of 0.25 per unit.
    const Vec3f mid = s->GetPointAndTangentsFromUV(0, Vec2f(0.5f, 0.25f), du, dv);
    ExpectVec(mid, -0.5f, 0.25f * (-0.5f - 0.75f), -0.75f, 1e-5f);
    ExpectVec(du, 1.0f, 0.25f, 0.0f, 1e-4f);
    ExpectVec(dv, 0.0f, 0.25f, 1.0f, 1e-4f);
}

TEST(SurfacePatch, MapVectorFollowsTheTextureAndADegenerateMapGivesNull)
{
    DrawEnv d;
    SurfaceRecord rec = Hill(1);
    SurfaceRVL_ZHdl s = d.Load("Mapped", rec);
    // Texture u runs with the patch's first direction.
    const Vec3f v = s->GetMapVector(0, Vec2f(1.0f, 0.0f), Vec2f(0.5f, 0.5f));
    EXPECT_GT(v.x, 0.9f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // Setting every texture coordinate to one texel leaves no direction, so the map vector comes
    // back zero.
    for (auto& uv : rec.looks[0].uvs) uv = {0.5f, 0.5f};
    SurfaceRVL_ZHdl flat = d.Load("OneTexel", rec);
    ExpectVec(flat->GetMapVector(0, Vec2f(1.0f, 0.0f), Vec2f(0.5f, 0.5f)), 0.0f, 0.0f, 0.0f);
    Vec3f out(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(flat->GetMapAnimVector(0, Vec2f(0.5f, 0.5f), out), 0);   // no offset keys
}

TEST(SurfacePatch, FadeIsMinusOneWithoutMaterials)
{
    DrawEnv d;
    SurfaceRVL_ZHdl s = d.Load("Faded", Hill(1));
    s->SetFadeValue(0.5f);
    EXPECT_FLOAT_EQ(s->GetFadeValue(), 0.5f);
    SurfaceRVL_ZHdl bare = d.s.env.Keep(d.s.env.Scene().New<SurfaceRVL_ZHdl>("Surface", "Bare"));
    // The bare surface's two patches carry no material animation, and its fade reads -1.
    bare->GetPatches().SetSize(2);
    EXPECT_FLOAT_EQ(bare->GetFadeValue(), -1.0f);
}

// ---- level choice --------------------------------------------------------------------------

TEST(SurfaceLevels, LevelBitsChooseWithinTheRendererRange)
{
    DrawEnv d;
    auto bits = [](std::initializer_list<int> levels) {
        long f = 0;
        // Level l sets bit 16 + (l - 1). For example, bits({4}) is 0x10000 << 3 = 0x80000.
        for (int l : levels) f |= 0x10000L << (l - 1);
        return f;
    };
    struct Case {
        long flags, asked, expected;
    } cases[] = {
        {bits({4}), 6, 4},
        {bits({2, 5}), 3, 2},
        {bits({6}), 3, 6},
        {0, 3, 3},               // no bits: the level asked for
        {bits({1, 6}), 6, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(Surface_Z::GetLodFromFlag(c.flags, c.asked), c.expected) << c.flags;
    long lo = 0, hi = 0;
    // The lowest and highest set level bits come back, here 2 and 5.
    Surface_Z::GetMinMaxLodFromFlag(bits({2, 5}), lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 5);
}

TEST(SurfaceLevels, DistanceGivesTheMaximumAtTheSphereAndOneBeyondFar)
{
    // The camera at the origin lies inside the first sphere (centre 3, radius 5), giving the
    // maximum 6. The second sphere is beyond the far distance of 600, giving 1. The third's
    // surface is 300 away, half of 600, giving 4.
    EXPECT_EQ(SurfaceRVL_Z::LevelFromDistance(Sphere_Z(Vec3f(0.0f, 0.0f, 3.0f), 5.0f), 600.0f, 6), 6);
    EXPECT_EQ(SurfaceRVL_Z::LevelFromDistance(Sphere_Z(Vec3f(0.0f, 0.0f, 700.0f), 5.0f), 600.0f, 6), 1);
    EXPECT_EQ(SurfaceRVL_Z::LevelFromDistance(Sphere_Z(Vec3f(0.0f, 0.0f, 305.0f), 5.0f), 600.0f, 6), 4);
}

// ---- grid caches ---------------------------------------------------------------------------

TEST(SurfaceCache, The1001stPatchTakesTheFirstsSlot)
{
    DrawEnv d;
    SurfaceRVL_ZHdl s = d.s.env.Keep(d.s.env.Scene().New<SurfaceRVL_ZHdl>("Surface", "Many"));
    // 1001 draw links for 1000 slots, one more than the cache holds.
    s->GetDrawLinks().SetSize(1001);
    const BaseObject_ZHdl owner(s->GetHandle());
    u16 first = 0xFFFF;
    for (u16 p = 0; p < 1001; ++p) {
        const u16 slot = d.cache->GetFreeEntry(owner, p);
        ASSERT_LT(slot, 1000);
        if (p == 0) first = slot;
        s->GetDrawLinks()[p].m_Slot = slot;
        // Each new entry is moved to the front, so patch 0's slot is the least recently used one
        // when patch 1000 asks.
        d.cache->MoveToFront(slot);
    }
    EXPECT_EQ(s->GetDrawLinks()[1000].m_Slot, first);
    // Only the evicted owner's link is reset to 0xFFFF; the others keep their slots.
    EXPECT_EQ(s->GetDrawLinks()[0].m_Slot, 0xFFFF);
    EXPECT_NE(s->GetDrawLinks()[1].m_Slot, 0xFFFF);
    // Records are read one past the slot index, and the tag holds the patch number, 1000 here.
    EXPECT_EQ(d.cache->GetRecord(s->GetDrawLinks()[1000].m_Slot + 1).m_Tag, 1000);
}

TEST(SurfaceDraw, AnotherLevelRefillsEveryGridAndTheSameLevelNone)
{
    DrawEnv d;
    SurfaceRVL_ZHdl s = d.Load("Levels", Hill(2));
    Node_Z* n = d.Place(s, Vec3f(0.0f, 0.0f, 10.0f));
    DrawInfo_Z info;
    d.Context(info, n);
    auto draw = [&](long level) {
        info.m_pPositions = s->GetPoints().GetArrayPtr();
        info.m_pSurfaceCache = d.cache.get();
        info.m_Surface = BaseObject_ZHdl(s->GetHandle());
        info.m_nLevelOfDetail = level;
        s->Draw(info, n->GetObjectDatas(), s->GetPatchCaches(), s->GetDrawLinks());
        return s->GetNbFilled();
    };
    // The first draw at level 3 fills all four grids. The second at the same level fills none.
    EXPECT_EQ(draw(3), 4);
    EXPECT_EQ(draw(3), 0);
    EXPECT_EQ(s->GetLastDrawLevel(), 3);
    // A new level refills every grid and records the level for each patch.
    EXPECT_EQ(draw(4), 4);
    EXPECT_EQ(s->GetPatchLevels()[2], 4);
    // The grid of level 4 has 25 vertices, its last one at corner 2 of its patch.
    Patch_Z* grid = d.cache->GetSlot(s->GetDrawLinks()[0].m_Slot);
    ASSERT_NE(grid, nullptr);
    // Level 4 gives a 5 by 5 grid. Patch 0 spans -1 to 0, so its last vertex is (0, 0, 0) and its
    // first is (-1, -0.5, -1).
    ExpectVec(grid->m_pPositions[24], 0.0f, 0.0f, 0.0f, 1e-5f);
    ExpectVec(grid->m_pPositions[0], -1.0f, -0.5f, -1.0f, 1e-5f);
    // Vertex 12 is the centre of the 25. The colour's 0.5 component becomes 127 in the first byte,
    // and the fourth byte is 255.
    const u8* colour = (const u8*)&grid->m_pColors[12];
    EXPECT_EQ(colour[0], 127);
    EXPECT_EQ(colour[3], 255);
}

TEST(SurfaceDraw, AHiddenMaterialOrNoMaterialDrawsNothing)
{
    DrawEnv d;
    SurfaceRecord rec = Hill(1, "HiddenMat");
    SurfaceRVL_ZHdl s = d.Load("Hidden", rec);
    MaterialAnim_Z* a = s->GetPatches()[0].m_Material;
    ASSERT_NE(a, nullptr);
    ((Material_Z*)a->GetMaterial())->EnableRenderFlag(0x1);
    Node_Z* n = d.Place(s, Vec3f(0.0f, 0.0f, 10.0f));
    DrawInfo_Z info;
    d.Context(info, n);
    s->Draw(info, n->GetObjectDatas());
    EXPECT_EQ(s->GetNbFilled(), 0);
    s->GetPatches()[0].m_Material = MaterialAnim_ZHdl();
    s->Draw(info, n->GetObjectDatas());
    EXPECT_EQ(s->GetNbFilled(), 0);
}

TEST(SurfaceDraw, FourOmnisBindTheThreeNearest)
{
    DrawEnv d;
    SurfaceRVL_ZHdl s = d.Load("Lit", Hill(1));
    Node_Z* n = d.Place(s, Vec3f(0.0f, 0.0f, 10.0f));
    DrawInfo_Z info;
    d.Context(info, n);
    std::vector<Node_ZHdl> lamps;
    for (int i = 0; i < 4; ++i) {
        Omni_ZHdl o = d.s.env.Keep(d.s.env.Scene().New<Omni_ZHdl>("Omni", ("Lamp" + std::to_string(i)).c_str()));
        o->SetRange(1, 5.0f);
        o->SetAttenuation(1, 2.0f);
        o->SetColor(Vec3f(1.0f, 1.0f, 1.0f));
        // The lamps stand 1 to 4 units above the surface node, one unit apart, so lamps 0 to 2 are
        // the nearest three.
        Node_ZHdl ln = d.s.env.Scene().NodeAt(("LampNode" + std::to_string(i)).c_str(), Vec3f(0.0f, 1.0f + f32(i), 10.0f));
        ln->SetObject(o);
        ln->InitNode();
        lamps.push_back(ln);
        info.m_pTouchingLights[i] = ln;
    }
    info.m_nNbTouchingLights = 4;
    s->Draw(info, n->GetObjectDatas());
    // Only three of the four touching lights are bound and programmed. With one touching light,
    // only one is bound.
    EXPECT_EQ(s->GetLastOmniBits(), u32(RC_OMNI3));
    EXPECT_EQ(info.m_nNbProgrammedLights, 3);
    info.m_nNbTouchingLights = 1;
    s->Draw(info, n->GetObjectDatas());
    EXPECT_EQ(s->GetLastOmniBits(), u32(RC_OMNI1));
}

TEST(SurfaceDraw, AReceivedShadowIsOneStripListKeyedByItsStrength)
{
    DrawEnv d;
    SurfaceRVL_ZHdl s = d.Load("Receiver", Hill(1));
    Node_Z* n = d.Place(s, Vec3f(0.0f, 0.0f, 10.0f));
    RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    Material_ZHdl shadow = d.s.env.Keep(d.s.env.NewMaterial("ShadowMat"));
    DrawInfo_Z info;
    d.Context(info, n);
    Mat4x4 m;
    m.SetIdentity();
    // Never drawn yet (no level): nothing.
    s->DrawReceiveShadowRVL(info, 0.6f, 0, BaseObject_ZHdl(shadow->GetHandle()), m);
    EXPECT_EQ(r->GetNbTransLists(), 0);
    info.m_nLevelOfDetail = 2;
    info.m_pPositions = s->GetPoints().GetArrayPtr();
    info.m_pSurfaceCache = d.cache.get();
    info.m_Surface = BaseObject_ZHdl(s->GetHandle());
    s->Draw(info, n->GetObjectDatas(), s->GetPatchCaches(), s->GetDrawLinks());
    // The primitive count is taken before the shadow draw, so the new primitive's index is known.
    const s32 prims = r->GetNbTransPrim();
    // The projected shadow binds its context (direct position, colour and texture) first.
    r->SetRenderContext(RC_LAYOUT_SPRITE | RC_BLEND);
    r->SetRenderContext();
    s->DrawReceiveShadowRVL(info, 0.6f, 0, BaseObject_ZHdl(shadow->GetHandle()), m);
    ASSERT_EQ(r->GetNbTransLists(), 1);
    ASSERT_EQ(r->GetNbTransPrim(), prims + 1);
    const Primitive_Z& p = r->GetTransPrimAt(prims);
    // The primitive's sort key is the strength passed in.
    EXPECT_FLOAT_EQ(p.m_fKey, 0.6f);
    ASSERT_NE(p.m_pDisplayList, nullptr);
    // 2 * 147 + 95 = 389, and clearing the low five bits gives 384.
    EXPECT_EQ(p.m_pDisplayList->m_nCapacity, u32(2 * (48 * 3 + 3) + 95) & ~31u);
    EXPECT_GT(p.m_pDisplayList->m_nSize, 0u);
    // A patch that receives no shadow: nothing more.
    s->GetPatches()[0].m_Flags |= PATCH_NO_SHADOW;
    s->DrawReceiveShadowRVL(info, 0.6f, 0, BaseObject_ZHdl(shadow->GetHandle()), m);
    EXPECT_EQ(r->GetNbTransLists(), 1);
}

// ---- the reader ----------------------------------------------------------------------------

TEST(SurfaceRead, EveryIndexIsCheckedAgainstItsArray)
{
    DrawEnv d;
    SurfaceRecord good = Hill(2);
    SurfaceRVL_ZHdl s = d.Load("Good", good);
    EXPECT_EQ(s->GetPatches().GetSize(), 4);
    // The 2 by 2 patches share a 3 by 3 lattice of 9 normals, and patch 0 has three neighbours.
    EXPECT_EQ(s->GetNbNormals(), 9);
    EXPECT_EQ(s->GetDrawOrder().GetSize(), 4);
    EXPECT_EQ(s->GetNbNeighbours(0), 3);
    EXPECT_NE(s->GetPatches()[3].m_Material.GetPtr(), nullptr);

    struct Case {
        const char* what;
        void (*spoil)(SurfaceRecord&);
    } cases[] = {
        {"normal", [](SurfaceRecord& r) { r.looks[1].normals[2] = 9; }},
        {"neighbour count", [](SurfaceRecord& r) { r.neighbours[r.looks[3].neighbourIndex] = 40; }},
        {"neighbour", [](SurfaceRecord& r) { r.neighbours[1] = 4; }},
        {"draw order", [](SurfaceRecord& r) { r.drawOrder = {0, 1, 2, 4}; }},
        {"curve", [](SurfaceRecord& r) { r.shape.patches[2].edges[1] = 200; }},
    };
    // Each case breaks one index of the good record. The reader must flag the load as failed and
    // leave the patch array empty.
    for (const Case& c : cases) {
        SurfaceRecord bad = good;
        c.spoil(bad);
        bool failed = false;
        SurfaceRVL_ZHdl b = d.Load(c.what, bad, &failed);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(b->GetPatches().GetSize(), 0) << c.what;
    }
}

TEST(SurfaceRead, InstanceDataWithLightMapsReadsBack)
{
    DrawEnv d;
    // Only light map 1 names this bitmap, so it alone is bound; light map 0, with no name, stays
    // null.
    Bitmap_ZHdl lm = d.s.env.Keep(d.s.env.SolidBitmap("HillLight", 4, 8, 8, RenderRgba{200, 200, 200, 255}));
    SurfaceDatasRecord rec;
    // The flags are read back as written: 0x40000 | 0x800 = 0x40800.
    rec.head.flags = 0x40000 | 0x800;
    rec.lightMaps.resize(2);
    rec.lightMaps[1].bitmap = "HillLight";
    rec.lightMaps[1].uvs[2] = {0.75f, 0.5f};
    rec.words = {7, 8};
    // Read draw links start with no slot, 0xFFFF, the same value an eviction leaves.
    rec.drawLinks = 2;
    PayloadWriter w;
    WriteSurfaceDatas(w, "HillData", rec);
    SurfaceDataRVL_ZHdl data = d.s.env.Keep(d.s.env.Load<SurfaceDataRVL_ZHdl>("SurfaceDatas", "HillData", w));
    ASSERT_EQ(data->GetLightMaps().GetSize(), 2);
    EXPECT_EQ(data->GetLightMaps()[1].m_LightMap.GetPtr(), lm.GetPtr());
    EXPECT_EQ(data->GetLightMaps()[0].m_LightMap.GetPtr(), nullptr);
    EXPECT_FLOAT_EQ(data->GetLightMaps()[1].m_UVs[2].x, 0.75f);
    EXPECT_EQ(data->GetDrawLinks().GetSize(), 2);
    EXPECT_EQ(data->GetDrawLinks()[1].m_Slot, 0xFFFF);
    EXPECT_EQ(data->GetFlags(), 0x40800u);
}

} // namespace SurfaceDraw_Z_testSuite
