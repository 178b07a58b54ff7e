// Sprite sets, their ground shadows and the projected shadows of level-of-detail objects.
#include "Support/GeometryTestEnv.h"
#include "Geometry/RotShapeDataRVL_Z.h"
#include "Geometry/RotShapeRVL_Z.h"
#include "Geometry/Surface_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Render/Light_Z.h"
#include "Render/RVLRenderer_Z.h"
#include "System/SystemDatas_Z.h"
#include <bit>
#include <cmath>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace ShadowsZSuite {

namespace {

struct Vertex { Vec3f p; u32 colour; Vec2f t; };

u32 Be32(const u8* b) { return (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | b[3]; }
f32 BeF32(const u8* b) { return std::bit_cast<f32>(Be32(b)); }

// The vertices of a list of one primitive in format 1 (position, colour, coordinate).
std::vector<Vertex> Decode(const DisplayList_Z& l)
{
    std::vector<Vertex> out;
    const u8* b = (const u8*)l.m_pBuffer;
    if (!b || l.m_nSize < 3) return out;
    const u32 n = (u32(b[1]) << 8) | b[2];
    for (u32 i = 0; i < n && 3 + (i + 1) * 24 <= l.m_nSize; ++i) {
        const u8* v = b + 3 + i * 24;
        out.push_back({Vec3f(BeF32(v), BeF32(v + 4), BeF32(v + 8)), Be32(v + 12), Vec2f(BeF32(v + 16), BeF32(v + 20))});
    }
    return out;
}

// A sprite set of n sprites in front of the camera, material 0 of the given name.
struct SpriteScene {
    GeometryEnv env;
    RotShapeRVL_ZHdl set;
    RotShapeDataRVL_ZHdl data;
    Node_ZHdl node;
    DrawInfo_Z info;
    RVLRenderer_Z* r;

    SpriteScene(int n, const Vec3f& c0, const Vec3f& c1, f32 opacity = 1.0f, u16 facing = 1)
    {
        r = env.MakeRenderer();
        Material_ZHdl m = env.Keep(env.NewMaterial("SpriteMat"));
        m->SetOpacity(opacity);
        RotShapeRecord rec;
        rec.head.kind = 4;
        for (int i = 0; i < n; ++i) {
            rec.centres.push_back({float(i), 0.0f, 0.0f});
            rec.materialIndexes.push_back(0);
            rec.corners.push_back({c0.x, c0.y, c0.z});
            rec.corners.push_back({c1.x, c1.y, c1.z});
            for (int k = 0; k < 4; ++k) rec.uvs.push_back({float(k), float(10 + k)});
        }
        rec.materials = {"SpriteMat"};
        rec.facing = facing;
        PayloadWriter w;
        WriteRotShape(w, "Sprites", rec);
        set = env.Keep(env.Load<RotShapeRVL_ZHdl>("RotShape", "Sprites", w));
        RotShapeDataRecord d;
        d.flags.assign(size_t(n), 0);
        d.sprites.resize(size_t(n));
        PayloadWriter wd;
        WriteRotShapeData(wd, "SpritesData", d);
        data = env.Keep(env.Load<RotShapeDataRVL_ZHdl>("RotShapeData", "SpritesData", wd));
        node = env.Keep(env.Scene().NodeAt("SpriteNode", Vec3f(0.0f, 0.0f, 5.0f)));
        node->SetObject(set);
        node->SetObjectDatas(data);
        env.Context(info, node);
        r->BeginRender();
    }
};

ColLineResult_Z GroundHit(const Vec3f& at, Node_Z* node = nullptr, Object_Z* object = nullptr, u32 high = 0, s32 element = 0)
{
    ColLineResult_Z hit;
    hit.m_Point = at;
    hit.m_Normal = Vec3f(0.0f, 1.0f, 0.0f);
    hit.m_pNode = node;
    hit.m_pObject = object;
    hit.m_CollisionFlag = u64(high) << 32;
    hit.m_Element = element;
    return hit;
}

} // namespace

// ---------------------------------------------------------------- sprite sets

TEST(RotShapeRVL_Z, CornersGiveTheStripInItsOrder)
{
    SpriteScene s(1, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f));
    s.set->Draw(s.info, s.data);
    const std::vector<Vertex> v = Decode(s.set->GetDisplayList(0));
    ASSERT_EQ(v.size(), 4u);
    // (1, 1) with t1, (-1, 1) with t0, (1, -1) with t2, (-1, -1) with t3 (identity texture matrix).
    const float expect[4][4] = {{1, 1, 1, 11}, {-1, 1, 0, 10}, {1, -1, 2, 12}, {-1, -1, 3, 13}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].p.x, expect[i][0]);
        EXPECT_FLOAT_EQ(v[i].p.y, expect[i][1]);
        EXPECT_FLOAT_EQ(v[i].t.x, expect[i][2]);
        EXPECT_FLOAT_EQ(v[i].t.y, expect[i][3]);
    }
    EXPECT_EQ(s.r->GetNbTransPrim(), 0);    // opaque: drawn at once
    s.r->EndRender();
}

TEST(RotShapeRVL_Z, HidingLeavesOnlyTheUnhiddenSprite)
{
    SpriteScene s(4, Vec3f(0.5f, 0.5f, 0.0f), Vec3f(-0.5f, -0.5f, 0.0f), 0.5f);
    s.data->HideObject(-1);
    s.data->UnHideObject(2);
    s.set->Draw(s.info, s.data);
    ASSERT_EQ(s.r->GetNbTransPrim(), 1);
    // The queued sprite is sprite 2, at x = 2 of the node: its matrix row 3 carries it.
    const Primitive_Z& p = s.r->GetTransPrimAt(0);
    EXPECT_NEAR(p.m_Local2Cam[0][3], s.info.m_LocalToCamera.m[3][0] + 2.0f * s.info.m_LocalToCamera.m[0][0], 1e-4f);
    s.r->EndRender();
}

TEST(RotShapeRVL_Z, EachQueuedSpriteKeepsItsOwnList)
{
    // Fault mended: two nodes showing one set in a frame rewrote the same list before the
    // transparent pass.
    SpriteScene s(1, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f), 0.5f);
    s.set->Draw(s.info, s.data);
    const std::vector<Vertex> first = Decode(*s.r->GetTransPrimAt(0).m_pDisplayList);
    s.set->GetCorners()[0] = Vec3f(3.0f, 3.0f, 0.0f);
    s.set->Draw(s.info, s.data);
    ASSERT_EQ(s.r->GetNbTransPrim(), 2);
    EXPECT_NE(s.r->GetTransPrimAt(0).m_pDisplayList, s.r->GetTransPrimAt(1).m_pDisplayList);
    const std::vector<Vertex> again = Decode(*s.r->GetTransPrimAt(0).m_pDisplayList);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_FLOAT_EQ(again[0].p.x, first[0].p.x);
    EXPECT_FLOAT_EQ(Decode(*s.r->GetTransPrimAt(1).m_pDisplayList)[0].p.x, 3.0f);
    s.r->EndRender();
}

TEST(RotShapeRVL_Z, UpAxisViewAndShortDataAreSkipped)
{
    // Fault mended: facing mode 0 seen straight along the up axis normalised a null vector.
    SpriteScene s(1, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f), 1.0f, 0);
    s.info.m_LocalToCamera.m[3][0] = 0.0f;
    s.info.m_LocalToCamera.m[3][1] = 5.0f;     // the sprite straight above: p parallel to up
    s.info.m_LocalToCamera.m[3][2] = 0.0f;
    GXHostTraceEnable(true);
    GXHostTraceClear();
    s.set->Draw(s.info, s.data);
    EXPECT_EQ(GeometryEnv::Count("GXCallDisplayList("), 0u);
    // A data with fewer flags than the set has sprites is refused, not read past.
    s.data->SetNbRotShape(0);
    s.set->Draw(s.info, s.data);
    s.set->Draw(s.info, s.data);
    EXPECT_EQ(s.env.Scene().TimesSaid("RotShape : data"), 1);
    GXHostTraceEnable(false);
    s.r->EndRender();
}

TEST(RotShapeData_Z, CloneCopiesFlagsAndRecords)
{
    SpriteScene s(3, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f));
    s.data->HideObject(1);
    s.data->GetRecords()[2].m_Size = 4.0f;
    ObjectDatas_ZHdl out;
    Object_ZHdl object(s.set);
    s.data->Clone(out, object);
    RotShapeData_Z* c = dynamic_cast<RotShapeData_Z*>((ObjectDatas_Z*)out);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->GetNbSprites(), 3);
    EXPECT_TRUE(c->IsSpriteHidden(1));
    EXPECT_FALSE(c->IsSpriteHidden(0));
    EXPECT_FLOAT_EQ(c->GetRecords()[2].m_Size, 4.0f);
    s.r->EndRender();
}

TEST(RotShape_Z, FadeSetsTheOpacityOfEveryMaterial)
{
    SpriteScene s(1, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f));
    s.set->SetFadeValue(0.25f);
    EXPECT_FLOAT_EQ(s.set->GetFadeValue(), 0.25f);
    EXPECT_FLOAT_EQ(s.set->GetMaterials()[0]->GetOpacity(), 0.25f);
    s.set->GetMaterials().Flush();
    EXPECT_FLOAT_EQ(s.set->GetFadeValue(), -1.0f);
    s.r->EndRender();
}

// ---------------------------------------------------------------- ground shadows

TEST(RotShapeData_Z, GroundSquareSizeFollowsTheHeight)
{
    // Sprite 0 at the origin with corners (1, 1, 0) and (-1, -1, 0): its sphere radius is r.
    struct Case { const char* name; float height; float fraction; };
    const Case cases[] = {{"on the ground", 0.0f, 1.0f}, {"hit above", -1.0f, 1.0f}, {"height 1", 1.0f, 0.8f},
                          {"height 2.5", 2.5f, 0.5f},      {"height 5", 5.0f, 0.5f},  {"height 9", 9.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteScene s(1, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f));
        s.data->SetShadowData(s.node, Vec3f(0.0f, c.height, 5.0f), GroundHit(Vec3f(0.0f, 0.0f, 5.0f)), 0.0f);
        const f32 r = s.data->GetBSphere().m_Radius;
        EXPECT_GT(r, 0.0f);
        EXPECT_NEAR(s.data->GetRecords()[0].m_Size, c.fraction * r, 1e-5f);
        EXPECT_NE(s.data->GetSpriteFlags(0) & RotShapeData_Z::SPRITE_SHADOW, 0);
        EXPECT_NE(s.node->GetFlags() & NODE_CAST_SHADOW, 0u);
        // The ground point in node space.
        EXPECT_NEAR(s.data->GetRecords()[0].m_Position.z, 0.0f, 1e-5f);
        // A null frustum: no sphere, whatever the flags.
        EXPECT_EQ(s.data->IsBSphere(s.node, nullptr, &s.info), 0);
        s.r->EndRender();
    }
}

TEST(RotShapeDataRVL_Z, GroundSquaresAreQueuedWithTheShadowMaterial)
{
    SpriteScene s(2, Vec3f(1.0f, 1.0f, 0.0f), Vec3f(-1.0f, -1.0f, 0.0f));
    Material_ZHdl shadow = s.env.Keep(s.env.NewMaterial("SHADOW"));
    gData.m_pSystemDatas->GetShadowMaterial() = shadow;
    // No cast-shadow flag: nothing.
    s.data->Draw(s.info);
    EXPECT_EQ(s.r->GetNbTransPrim(), 0);
    s.data->SetShadowData(s.node, Vec3f(0.0f, 1.0f, 5.0f), GroundHit(Vec3f(0.0f, 0.0f, 5.0f)), 0.0f);
    // Fault mended: a second flagged square kept the first one's geometry in a shared list.
    s.data->GetSpriteFlagList()[1] |= RotShapeData_Z::SPRITE_SHADOW;
    s.data->GetRecords()[1] = s.data->GetRecords()[0];
    s.data->GetRecords()[1].m_Size = 2.0f * s.data->GetRecords()[0].m_Size;
    s.data->Draw(s.info);
    ASSERT_EQ(s.r->GetNbTransPrim(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Primitive_Z& p = s.r->GetTransPrimAt(i);
        EXPECT_EQ(p.m_pMaterial, (Material_Z*)shadow);
        EXPECT_EQ(p.m_fKey, 0.0f);
        const std::vector<Vertex> v = Decode(*p.m_pDisplayList);
        ASSERT_EQ(v.size(), 4u);
        const f32 h = s.data->GetRecords()[i].m_Size;
        // The node's scale 1 measured with the bit-trick square root.
        EXPECT_NEAR(v[0].p.x, -h, 1e-4f * h);
        EXPECT_FLOAT_EQ(v[0].p.y, 0.001f);
        EXPECT_NEAR(v[2].p.z, h, 1e-4f * h);
        EXPECT_EQ(v[0].colour, 0x7Fu);
        EXPECT_FLOAT_EQ(v[2].t.x, 1.0f);
    }
    s.r->EndRender();
    gData.m_pSystemDatas->GetShadowMaterial() = Material_ZHdl();
}

TEST(RotShapeData_Z, GroundShadowWithoutSpritesIsRefused)
{
    GeometryEnv env;
    RotShapeDataRVL_ZHdl data = env.Keep(env.Scene().New<RotShapeDataRVL_ZHdl>("RotShapeData", "Lonely"));
    data->SetNbRotShape(1);
    Node_ZHdl node = env.Keep(env.Scene().NodeAt("LonelyNode", Vec3f(0.0f, 0.0f, 0.0f)));
    data->SetShadowData(node, Vec3f(0.0f, 1.0f, 0.0f), GroundHit(VEC3F_NULL), 0.0f);
    EXPECT_TRUE(env.Scene().Said("RotShapeData : data"));
    EXPECT_EQ(node->GetFlags() & NODE_CAST_SHADOW, 0u);
}

// ---------------------------------------------------------------- projected shadows

TEST(MeshData_Z, ShadowRadiusFadesWithHeight)
{
    struct Case { const char* name; float height; float fraction; };
    const Case cases[] = {{"on the ground", 0.0f, 1.0f}, {"below", -2.0f, 1.0f}, {"1.25 above", 1.25f, 0.75f},
                          {"2.5 above", 2.5f, 0.5f},      {"6 above", 6.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryEnv env;
        MeshDataRVL_ZHdl d = env.Keep(env.NewMeshData("Footprint"));
        Node_ZHdl node = env.Keep(env.Scene().NodeAt("MeshNode", Vec3f(0.0f, 0.0f, 0.0f)));
        d->SetShadowData(node, Vec3f(0.0f, c.height, 0.0f), GroundHit(VEC3F_NULL), 2.0f);
        EXPECT_FLOAT_EQ(d->GetShadowRadius(), 2.0f * c.fraction);
        EXPECT_NE(node->GetFlags() & NODE_CAST_SHADOW, 0u);
        EXPECT_EQ(d->IsBSphere(node, nullptr, nullptr), 0);
    }
}

namespace {

// A level-of-detail caster: one box mesh level, a shadow sphere of radius 2 around (0, 1, 0).
struct CasterScene {
    GeometryEnv env;
    LodRVL_ZHdl lod;
    LodDataRVL_ZHdl data;
    RVLRenderer_Z* r;
    CasterScene()
    {
        r = env.MakeRenderer();
        env.LoadMesh("CasterBox", BoxMesh());
        LodRecord rec;
        rec.head.kind = 5;
        rec.volumes[Lod_Z::SHADOW_SPHERE] = {0, 1, 0, 2.0f};
        rec.levels = {"CasterBox"};
        PayloadWriter w;
        WriteLod(w, "Caster", rec);
        lod = env.Keep(env.Load<LodRVL_ZHdl>("Lod", "Caster", w));
    }
    // A node with its own data at x, the shadow radius given.
    Node_ZHdl Node(const char* name, f32 x, f32 radius, LodDataRVL_ZHdl* out = nullptr)
    {
        LodDataRVL_ZHdl d = env.Keep(env.Scene().New<LodDataRVL_ZHdl>("LodData", name));
        d->GetLevelDatas().Add(env.NewMeshData("CasterData"));
        Node_ZHdl n = env.Keep(env.Scene().NodeAt(name, Vec3f(x, 0.0f, 8.0f)));
        n->SetObject(lod);
        n->SetObjectDatas(d);
        d->SetShadowData(n, Vec3f(x, 1.0f, 8.0f), GroundHit(Vec3f(x, 0.0f, 8.0f), n, nullptr), radius);
        if (out) *out = d;
        return n;
    }
};

} // namespace

TEST(LodDataRVL_Z, StrengthDecidesTheRequest)
{
    struct Case { const char* name; float factor; bool queued; float strength; };
    const Case cases[] = {{"0.04 of the sphere: none", 0.04f, false, 0.04f},
                          {"0.05: strength 0.05", 0.05f, true, 0.05f},
                          {"3 times: strength 1", 3.0f, true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CasterScene s;
        s.r->BeginRender();
        LodDataRVL_ZHdl d;
        Node_ZHdl n = s.Node("Caster0", 0.0f, c.factor * 2.0f, &d);
        DrawInfo_Z info;
        s.env.Context(info, n);
        d->Draw(info);
        EXPECT_EQ(s.r->GetNbShadowRequests(), c.queued ? 1 : 0);
        EXPECT_FLOAT_EQ(d->GetStrength(s.lod), c.strength);
        EXPECT_EQ(info.m_nLevelOfDetail, 0);
        EXPECT_TRUE(d->GetShadowBitmap().IsValid());
        // The no-shadow flag vetoes it.
        n->SetFlags(n->GetFlags() | NODE_NO_SHADOW);
        d->Draw(info);
        EXPECT_EQ(s.r->GetNbShadowRequests(), c.queued ? 1 : 0);
        s.r->EndRender();
    }
}

TEST(LodDataRVL_Z, TheNinthRequestIsDropped)
{
    CasterScene s;
    s.r->BeginRender();
    for (int i = 0; i < 9; ++i) {
        const std::string name = "Caster" + std::to_string(i);
        LodDataRVL_ZHdl d;
        Node_ZHdl n = s.Node(name.c_str(), f32(i), 2.0f, &d);
        DrawInfo_Z info;
        s.env.Context(info, n);
        d->Draw(info);
    }
    EXPECT_EQ(s.r->GetNbShadowRequests(), 8);
    s.r->EndRender();
}

TEST(LodDataRVL_Z, ShadowBitmapHoldsTheSilhouetteWithAClearBorder)
{
    CasterScene s;
    s.r->BeginRender();
    s.r->SetActiveViewport(0);
    LodDataRVL_ZHdl d;
    Node_ZHdl n = s.Node("Caster", 0.0f, 2.0f, &d);
    DrawInfo_Z info;
    s.env.Context(info, n);
    Light_ZHdl light = s.env.Keep(s.env.Scene().New<Light_ZHdl>("Light", "Sun"));
    light->SetDirection(Vec3f(0.0f, -1.0f, 0.0f));     // straight down: no tilt
    info.m_pLight = light;
    d->Draw(info);
    s.r->DrawPostRenderEffects(info);
    Bitmap_Z* b = d->GetShadowBitmap();
    ASSERT_TRUE(b && b->GetPixels());
    // Tiled RGBA8 (4 x 4 tiles of 64 bytes: 32 bytes A R, then 32 bytes G B): alpha of (x, y).
    auto alpha = [&](int x, int y) {
        const u8* p = (const u8*)b->GetPixels();
        const int tile = (y / 4) * (128 / 4) + x / 4;
        return p[tile * 64 + ((y % 4) * 4 + x % 4) * 2];
    };
    // The box of side 1 in a sphere of 2 x 1.2: its silhouette covers the centre, opaque black.
    EXPECT_EQ(alpha(64, 64), 255);
    EXPECT_EQ(alpha(64, 58), 255);
    // Far from the box and on the border: clear.
    EXPECT_EQ(alpha(10, 10), 0);
    for (int i = 0; i < 128; i += 9) {
        EXPECT_EQ(alpha(i, 0), 0) << i;
        EXPECT_EQ(alpha(0, i), 0) << i;
        EXPECT_EQ(alpha(127, i), 0) << i;
    }
    s.r->EndRender();
}

TEST(LodDataRVL_Z, TiltFollowsTheHorizontalLight)
{
    Mat4x4 world;
    world.SetIdentity();
    f32 a = 1.0f;
    EXPECT_FALSE(LodDataRVL_Z::TiltAngle(Vec3f(0.0f, -1.0f, 0.0f), world, a));   // straight down
    EXPECT_EQ(a, 0.0f);
    EXPECT_TRUE(LodDataRVL_Z::TiltAngle(Vec3f(0.0f, -1.0f, -1.0f), world, a));   // reversed: +z
    EXPECT_NEAR(a, 0.0f, 1e-5f);
    EXPECT_TRUE(LodDataRVL_Z::TiltAngle(Vec3f(-1.0f, -1.0f, 0.0f), world, a));
    EXPECT_NEAR(std::fabs(a), 1.5707964f, 1e-4f);
}

TEST(LodData_Z, ReceiversOfAPatchSurface)
{
    GeometryEnv env;
    Surface_ZHdl surface = env.Keep(env.Scene().New<Surface_ZHdl>("Surface", "Ground"));
    Node_ZHdl ground = env.Keep(env.Scene().NodeAt("GroundNode", VEC3F_NULL));
    ground->SetObject(surface);
    // Patch 0 is hit; its neighbours 1 (at exactly sqrt(r^2 + R^2)), 2 (inside), 3 (inside
    // but flagged 0x40).
    surface->GetPatches().SetSize(4);
    surface->GetPatchCaches().SetSize(4);
    const f32 xs[4] = {0.0f, std::sqrt(2.0f), 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) surface->GetPatchCaches()[i].m_Sphere = Sphere_Z(Vec3f(xs[i], 0.0f, 0.0f), 1.0f);
    surface->GetPatches()[3].m_Flags = 0x40;
    surface->GetPatches()[0].m_NeighbourIndex = 0;
    for (u16 v : {u16(3), u16(1), u16(2), u16(3)}) surface->GetNeighbourList().Add(v);
    LodDataRVL_ZHdl d = env.Keep(env.Scene().New<LodDataRVL_ZHdl>("LodData", "OnGround"));
    Node_ZHdl caster = env.Keep(env.Scene().NodeAt("Prop", Vec3f(0.0f, 1.0f, 0.0f)));
    d->SetShadowData(caster, VEC3F_NULL, GroundHit(VEC3F_NULL, ground, surface), 1.0f);
    ASSERT_EQ(d->GetReceiverNodes().GetSize(), 1);
    EXPECT_EQ(d->GetReceiverNodes()[0], (Node_Z*)ground);
    std::vector<s32> elements(d->GetReceiverElements().begin(), d->GetReceiverElements().end());
    EXPECT_EQ(elements, (std::vector<s32>{0, 2}));
    EXPECT_NEAR(d->GetGroundPoint().y, -1.0f, 1e-5f);
    // High-word bit 0x40: the hit element alone, even on a surface.
    d->SetShadowData(caster, VEC3F_NULL, GroundHit(VEC3F_NULL, ground, surface, 0x40, 7), 1.0f);
    elements.assign(d->GetReceiverElements().begin(), d->GetReceiverElements().end());
    EXPECT_EQ(elements, (std::vector<s32>{7}));
}

TEST(Lod_Z, BoneShadowSphereTakesTheThirdRowOfBoneThenNode)
{
    // Fault mended: the radius was scaled by the bone's third row length times the node's,
    // not by the third row of the two matrices together. Bone MOVE turned a quarter about y
    // with z scale 2 (third row (2, 0, 0) up to its sign), the node scaled 3 along x: 6.
    GeometryEnv env;
    SkelRecord rec;
    rec.bones.resize(2);
    rec.bones[0].name = "SOL";
    rec.bones[1].name = "MOVE";
    rec.bones[1].father = "SOL";
    rec.bones[1].rotation = {0.70710678f, 0.0f, 0.70710678f, 0.0f};
    rec.bones[1].scale = {1.0f, 1.0f, 2.0f};
    LinkBones(rec.bones);
    rec.root = "SOL";
    PayloadWriter ws;
    WriteSkel(ws, "BoneSkel", rec);
    Skel_ZHdl skel = env.Keep(env.Load<Skel_ZHdl>("Skel", "BoneSkel", ws));
    ASSERT_TRUE(skel->GetNode(11));
    LodRecord lr;
    lr.head.kind = 5;
    lr.volumes[Lod_Z::SHADOW_SPHERE] = {0, 0, 0, 0.5f};
    lr.shadowBone = 11;
    PayloadWriter wl;
    WriteLod(wl, "Boned", lr);
    LodRVL_ZHdl lod = env.Keep(env.Load<LodRVL_ZHdl>("Lod", "Boned", wl));
    ASSERT_EQ(lod->GetShadowSphere()->m_Bone, 11);
    LodDataRVL_ZHdl data = env.Keep(env.Scene().New<LodDataRVL_ZHdl>("LodData", "BonedData"));
    data->GetLevelDatas().Add(ObjectDatas_ZHdl(skel));
    Node_ZHdl node = env.Keep(env.Scene().NewNode("BonedNode"));
    node->SetScale(Vec3f(3.0f, 1.0f, 1.0f));
    node->InitNode();
    node->SetObject(lod);
    node->SetObjectDatas(data);
    Sphere_Z s;
    ASSERT_TRUE(lod->GetWorldShadowSphere(node, s));
    EXPECT_NEAR(s.m_Radius, 0.5f * 6.0f, 1e-3f);
}

namespace {

// The alpha of pixel (x, y) of a tiled RGBA8 shadow bitmap (4 x 4 tiles of 64 bytes: 32 bytes
// A R, then 32 bytes G B).
int ShadowAlpha(Bitmap_Z* b, int x, int y)
{
    const u8* p = (const u8*)b->GetPixels();
    const int tile = (y / 4) * (128 / 4) + x / 4;
    return p[tile * 64 + ((y % 4) * 4 + x % 4) * 2];
}

} // namespace

// A skinned caster: a box whose every vertex follows bone ARM, in a level-of-detail object
// with a shadow sphere of radius 2 about (0, 1, 0). Its silhouette follows the bone; a mesh
// whose instance data has flag 0x20 casts none.
TEST(SkinRVL_Z, ShadowSilhouetteFollowsTheBonesAndSkipsNoShadowMeshes)
{
    GeometryEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    const MeshRecord box = BoxMesh();
    env.LoadMesh("SkinBox", box);
    SkinRecord skinRec;
    skinRec.head.kind = 3;
    skinRec.objects = {"SkinBox"};
    SkinEntryRecord entry;
    for (size_t i = 0; i < box.points.size(); ++i) entry.vertices.push_back({uint32_t(i), 1.0f});
    skinRec.parts = {{"ARM", {entry}}};
    PayloadWriter wk;
    WriteSkin(wk, "SkinCaster", skinRec);
    SkinRVL_ZHdl skin = env.Keep(env.Load<SkinRVL_ZHdl>("Skin", "SkinCaster", wk));
    SkelRecord skelRec;
    skelRec.bones.resize(2);
    skelRec.bones[0].name = "ROOT";
    skelRec.bones[1].name = "ARM";
    skelRec.bones[1].father = "ROOT";
    skelRec.bones[1].translation = {1.0f, 0.0f, 0.0f};
    LinkBones(skelRec.bones);
    skelRec.root = "ROOT";
    skelRec.otherDatas.push_back({"MeshData", "SkinBoxData", {}});
    WriteMeshData(skelRec.otherDatas.back().payload, "SkinBoxData", {});
    skelRec.boneLists.push_back({});
    PayloadWriter ws;
    WriteSkel(ws, "SkinCasterSkel", skelRec);
    Skel_ZHdl skel = env.Keep(env.Load<Skel_ZHdl>("Skel", "SkinCasterSkel", ws));
    LodRecord lodRec;
    lodRec.head.kind = 5;
    lodRec.volumes[Lod_Z::SHADOW_SPHERE] = {0, 1, 0, 2.0f};
    lodRec.levels = {"SkinCaster"};
    PayloadWriter wl;
    WriteLod(wl, "SkinnedCaster", lodRec);
    LodRVL_ZHdl lod = env.Keep(env.Load<LodRVL_ZHdl>("Lod", "SkinnedCaster", wl));
    LodDataRVL_ZHdl d = env.Keep(env.Scene().New<LodDataRVL_ZHdl>("LodData", "SkinnedData"));
    d->GetLevelDatas().Add(ObjectDatas_ZHdl(skel));
    Node_ZHdl n = env.Keep(env.Scene().NodeAt("SkinnedNode", Vec3f(0.0f, 0.0f, 8.0f)));
    n->SetObject(lod);
    n->SetObjectDatas(d);
    d->SetShadowData(n, Vec3f(0.0f, 1.0f, 8.0f), GroundHit(Vec3f(0.0f, 0.0f, 8.0f), n, nullptr), 2.0f);
    Light_ZHdl light = env.Keep(env.Scene().New<Light_ZHdl>("Light", "Sun"));
    light->SetDirection(Vec3f(0.0f, -1.0f, 0.0f));     // straight down: no tilt
    Node_Z* arm = skel->GetNode(gData.m_pAnimationManager->GetNodeByName(Name_Z("ARM")));
    ASSERT_NE(arm, nullptr);

    // The enlarged sphere (radius 2.4) fills the 128 pixels: 26.7 pixels a unit.
    struct Case { const char* name; f32 shift; u32 flags; int at; int clear; bool casts; };
    const Case cases[] = {{"at rest: over the centre", 0.0f, 0, 64, 30, true},
                          {"bone one unit along x: a unit to the right", 1.0f, 0, 91, 64, true},
                          {"mesh flagged 0x20: no silhouette", 0.0f, 0x20, 64, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arm->SetTranslation(Vec3f(1.0f + c.shift, 0.0f, 0.0f));
        skel->UpdateTree();
        skel->GetOtherDatas()[0]->DisableFlag(0x20);
        skel->GetOtherDatas()[0]->EnableFlag(c.flags);
        r->BeginRender();
        r->SetActiveViewport(0);
        DrawInfo_Z info;
        env.Context(info, n);
        info.m_pLight = light;
        d->Draw(info);
        ASSERT_EQ(r->GetNbShadowRequests(), 1);
        r->DrawPostRenderEffects(info);
        Bitmap_Z* b = d->GetShadowBitmap();
        ASSERT_TRUE(b && b->GetPixels());
        EXPECT_EQ(ShadowAlpha(b, c.at, 64), c.casts ? 255 : 0);
        EXPECT_EQ(ShadowAlpha(b, c.at, 58), c.casts ? 255 : 0);
        EXPECT_EQ(ShadowAlpha(b, c.clear, 64), 0);
        for (int i = 0; i < 128; i += 9) {
            EXPECT_EQ(ShadowAlpha(b, i, 0), 0) << i;
            EXPECT_EQ(ShadowAlpha(b, 127, i), 0) << i;
        }
        r->EndRender();
    }
}

} // namespace ShadowsZSuite
