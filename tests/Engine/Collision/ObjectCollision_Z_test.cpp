// The collision answers of level-of-detail objects, meshes, sprite sets, trigger volumes and
// emitters, on objects loaded from the data kit's records.
#include "Support/ColTestObject.h"
#include "Support/GeometryTestEnv.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Geometry/RotShapeDataRVL_Z.h"
#include "Geometry/RotShapeRVL_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Render/Emiter_Z.h"
#include "SceneWriters.h"
#include <gtest/gtest.h>

namespace {

// Wraps ColFlagHigh so the case tables can hold plain u32 set bits; every include mask and
// expected flag for the level-of-detail, mesh-volume and sprite queries passes through it, while
// bare low bits such as 0x2 are OR'd in unwrapped.
constexpr u64 H(u32 bits) { return ColFlagHigh(bits); }

// The canonical box scaled onto [-0.5, 0.5] x [0, 1] x [-0.5, 0.5], as stored (20 floats).
std::vector<float> HalfBox() { return {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 1, 1, 1, 0}; }
// A cylinder of radius 0.5 and height 1 standing on the origin (9 floats).
std::vector<float> Pole() { return {0, 0, 0, 1, 0, 1, 0, 0, 0.5f}; }

// A level-of-detail object at the origin with the given volumes, its level 0 a recording object.
struct LodColScene {
    GeometryEnv env;
    LodRVL_ZHdl lod;
    LodDataRVL_ZHdl data;
    Node_ZHdl node;
    // The recording object that stands as level 0; its calls land in the shared ColTestCalls list,
    // so the tests can see whether a query was handed down.
    ColTestObject_ZHdl level;

    explicit LodColScene(const std::vector<std::pair<int, std::vector<float>>>& volumes, u16 flags = 0)
    {
        ColTestObject_Z::Register(env.Scene().Manager());
        // The name "Level0" is the one listed in rec.levels below, which ties this object to the
        // first level of the loaded record.
        level = env.Scene().New<ColTestObject_ZHdl>("ColTestObject", "Level0");
        level->Set(Sphere_Z(VEC3F_NULL, 5.0f));
        LodRecord rec;
        rec.head.kind = 5;
        rec.head.sphere = {{0, 0, 0}, 5.0f};
        // Each volume is stored under its slot constant, so a scene can hold any subset of the
        // shape sets.
        for (const auto& [v, floats] : volumes) rec.volumes[size_t(v)] = floats;
        rec.flags = flags;
        rec.levels = {"Level0"};
        PayloadWriter w;
        WriteLod(w, "Prop", rec);
        lod = env.Keep(env.Load<LodRVL_ZHdl>("Lod", "Prop", w));
        data = env.Scene().New<LodDataRVL_ZHdl>("LodData", "PropData");
        // Exactly one level data is added, so GetLevelData(0) exists and the hand-over test can
        // check that a forwarded result carries it rather than the lod's own data.
        data->GetLevelDatas().Add(env.Scene().New<ObjectDatas_ZHdl>("TestData", "LevelData"));
        node = env.Scene().NodeAt("PropNode", VEC3F_NULL);
        node->SetObject(lod);
        node->SetObjectDatas(data);
        // Cleared last, so the list holds only the calls made by queries run after construction.
        ColTestCalls().clear();
    }
    // ColTestCalls outlives the scene, so it is cleared again so that the next case starts empty.
    ~LodColScene() { ColTestCalls().clear(); }

    // Drops a vertical segment from y = 3 to y = -3 at x = z = 0.1; against HalfBox's top at y = 1
    // the hit lies at distance 3 - 1 = 2. The result is reset first, so no earlier hit can mask
    // the answer.
    u8 Lines(u64 include, ColLineResult_Z& r)
    {
        r = EmptyLineResult();
        return lod->GetCollisionLines(node, data, Segment_Z(Vec3f(0.1f, 3.0f, 0.1f), Vec3f(0.1f, -3.0f, 0.1f)), r,
                                      include, 0);
    }
    // Sweeps a sphere of radius 0.25 down the same line over length 6; it touches the top at y = 1
    // after 2 - 0.25 = 1.75.
    u8 Moving(u64 include, ColLineResult_Z& r)
    {
        r = EmptyLineResult();
        return lod->GetCollisionMovingSphere(node, data, Capsule_Z(Vec3f(0.1f, 3.0f, 0.1f), 6.0f, Vec3f(0, -1, 0), 0.25f),
                                             r, include, 0);
    }
};

} // namespace

TEST(Lod_ZCollision, VolumeSetsAnswerWithTheirOwnFlags)
{
    // A sphere resting on the volume's top, the same sphere through the sweep slot.
    struct Case {
        const char* what;
        int volume;
        std::vector<float> floats;
        u32 include;
        u32 sphereFlag;     // high word of the sphere query's contact
    };
    // The reported high word is not always the include mask: 0x2000 | 0x400 answers 0x2000 alone,
    // while 0x4000 | 0x400 answers 0x4400.
    const Case cases[] = {
        {"collectable box", Lod_Z::COLLECTABLE_BOX, HalfBox(), 0x4000 | 0x400, 0x4400},
        {"dynamic box", Lod_Z::DYN_BOX, HalfBox(), 0x2000 | 0x400, 0x2000},
        {"dynamic cylinder", Lod_Z::DYN_CYLINDRE, Pole(), 0x2000 | 0x200, 0x2000},
        {"collision box", Lod_Z::COL_BOX, HalfBox(), 0x8000 | 0x400, 0x8400},
        {"collect cylinder", Lod_Z::COLLECT_CYLINDRE, Pole(), 0x1000 | 0x200, 0x1200},
        {"collectable sphere", Lod_Z::COLLECTABLE_SPHERE, {0, 0.5f, 0, 0.5f}, 0x4000 | 0x800, 0x4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LodColScene s({{c.volume, c.floats}});
        ColSphereResultArray_Z list;
        // A sphere at y = 1.2 with radius 0.3 reaches down to 0.9, overlapping the top at y = 1 by
        // 0.1, so the contact point sits at y = 1. The collectable sphere {0, 0.5, 0, 0.5} also
        // tops out at y = 1.
        EXPECT_EQ(s.lod->GetCollisionSphere(s.node, s.data, Sphere_Z(Vec3f(0.0f, 1.2f, 0.0f), 0.3f), list,
                                            H(c.include), 0),
                  1);
        ASSERT_GE(list.GetSize(), 1);
        EXPECT_EQ(list[0].m_CollisionFlag, H(c.sphereFlag));
        EXPECT_EQ(list[0].m_pNode, (Node_Z*)s.node);
        EXPECT_NEAR(list[0].m_Point.y, 1.0f, 1e-4f);
        // Without the set's bit nothing answers.
        list.SetSize(0);
        // Masking with 0x0E00 keeps only the shape bits 0x200, 0x400 and 0x800 and drops every set
        // bit from 0x1000 to 0x8000.
        EXPECT_EQ(s.lod->GetCollisionSphere(s.node, s.data, Sphere_Z(Vec3f(0.0f, 1.2f, 0.0f), 0.3f), list,
                                            H(c.include & 0x0E00), 0),
                  0);
        EXPECT_EQ(list.GetSize(), 0);
        // The recording level was never called, so the refused query stopped at the volumes
        // instead of falling through to level 0.
        EXPECT_TRUE(ColTestCalls().empty());
    }
}

TEST(Lod_ZCollision, TheSphereSweepReadsTheCollectableSet)
{
    // The collectable box answers the sphere sweep with 0x4800 (the sphere query: 0x4400).
    LodColScene s({{Lod_Z::COLLECTABLE_BOX, HalfBox()}});
    // Two slots are offered, but only one volume exists, so the second must stay without a hit.
    ColLineResult_Z slots[2];
    for (ColLineResult_Z& r : slots) r = EmptyLineResult();
    EXPECT_EQ(s.lod->GetCollisions(s.node, Sphere_Z(Vec3f(0.0f, 1.2f, 0.0f), 0.3f), VEC3F_NULL, 1.0f, slots, 2,
                                   H(0x4000 | 0x400), 0),
              1);
    EXPECT_EQ(slots[0].m_CollisionFlag, H(0x4800));
    EXPECT_EQ(slots[0].m_pObject, (Object_Z*)s.lod);
    EXPECT_EQ(slots[0].m_pObjectDatas, (ObjectDatas_Z*)s.data);
    EXPECT_EQ(slots[1].m_HasHit, 0);
    // The collision-set bit finds nothing here: only the collectable box is loaded.
    EXPECT_EQ(s.lod->GetCollisions(s.node, Sphere_Z(Vec3f(0.0f, 1.2f, 0.0f), 0.3f), VEC3F_NULL, 1.0f, slots, 2,
                                   H(0x8000 | 0x400), 0),
              0);
}

TEST(Lod_ZCollision, SegmentsAndSweepsOnTheCollisionSet)
{
    // High word 0x8400 with the box.
    LodColScene col({{Lod_Z::COL_BOX, HalfBox()}});
    ColLineResult_Z r;
    ASSERT_EQ(col.Lines(H(0x8000 | 0x400), r), 1);
    EXPECT_EQ(r.m_CollisionFlag, H(0x8400));
    EXPECT_NEAR(r.m_Distance, 2.0f, 1e-4f);
    ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.m_pNode, (Node_Z*)col.node);
    ASSERT_EQ(col.Moving(H(0x8000 | 0x400), r), 1);
    EXPECT_EQ(r.m_CollisionFlag, H(0x8400));
    EXPECT_NEAR(r.m_Distance, 1.75f, 1e-4f);
    // Hidden data never collides.
    col.data->EnableFlag(DATAFLAG_HIDDEN);
    EXPECT_EQ(col.Lines(H(0x8000 | 0x400), r), 0);
    EXPECT_TRUE(ColTestCalls().empty());
}

TEST(Lod_ZCollision, QueriesWithoutAVolumeGoToTheFirstLevel)
{
    struct Case {
        const char* what;
        bool segment;
        u32 include;
        u16 lodFlags;
        bool withVolume;
        // True when the query is expected to reach the level-0 recording object exactly once and
        // take its answer.
        bool handedOver;
    };
    const Case cases[] = {
        {"segment, collect bit alone", true, 0x1000, 0, false, true},
        {"segment, collect bit alone, flag 0x80", true, 0x1000, 0x80, false, false},
        {"segment, collision set without its volume", true, 0x8000 | 0x400, 0, false, false},
        {"segment, same with 0x80000 (0x80 not read)", true, 0x8000 | 0x400 | 0x80000, 0x80, false, true},
        {"segment, no answering bit", true, 0x400, 0, false, false},
        {"sweep, collision set without its volume", false, 0x8000 | 0x800, 0, false, false},
        {"sweep, other sets with a volume", false, 0x4000 | 0x400, 0, true, true},
        {"sweep, flag 0x80", false, 0x4000, 0x80, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, std::vector<float>>> volumes;
        if (c.withVolume) volumes.push_back({Lod_Z::COLLECTABLE_BOX, HalfBox()});
        LodColScene s(volumes, c.lodFlags);
        // A large triangle at y = 0.5 lies under both the segment and the sweep at (0.1, 0.1), so
        // a forwarded query has something to hit and returns 1.
        s.level->m_Tris.push_back({Vec3f(-2, 0.5f, -2), Vec3f(-2, 0.5f, 4), Vec3f(4, 0.5f, -2)});
        ColLineResult_Z r;
        // Low bit 0x2 is added to every query, on top of the case's high bits.
        const u8 got = c.segment ? s.Lines(H(c.include) | 0x2, r) : s.Moving(H(c.include) | 0x2, r);
        // ASSERT, not EXPECT, because the lines below index call 0.
        ASSERT_EQ(ColTestCalls().size(), c.handedOver ? 1u : 0u);
        EXPECT_EQ(got, c.handedOver ? 1 : 0);
        if (!c.handedOver) continue;
        EXPECT_EQ(ColTestCalls()[0].slot, c.segment ? "lines" : "moving");
        EXPECT_EQ(ColTestCalls()[0].node, (Node_Z*)s.node);
        // A forwarded answer carries the level's data, not the data set on the node.
        EXPECT_EQ(r.m_pObjectDatas, s.data->GetLevelData(0));
    }
}

namespace {

// A mesh node at the origin: a box of side 1 in material "Mat".
struct MeshColScene {
    GeometryEnv env;
    Material_ZHdl mat;
    MeshRVL_ZHdl mesh;
    MeshDataRVL_ZHdl data;
    Node_ZHdl node;

    explicit MeshColScene(MeshRecord rec)
    {
        // The material is created before the mesh loads; the tests later rewrite its collision
        // word through mat.
        mat = env.NewMaterial("Mat");
        mesh = env.LoadMesh("Box", rec);
        data = env.NewMeshData("BoxData");
        node = env.Scene().NodeAt("BoxNode", VEC3F_NULL);
        node->SetObject(mesh);
        node->SetObjectDatas(data);
    }
    // The same downward segment as the level-of-detail scene; the box's top at y = 0.5 gives
    // distance 3 - 0.5 = 2.5. With clear false, an earlier result is kept so the nearest-hit rule
    // can be tested.
    u8 Down(u64 include, u64 exclude, ColLineResult_Z& r, bool clear = true)
    {
        if (clear) r = EmptyLineResult();
        return mesh->GetCollisionLines(node, data, Segment_Z(Vec3f(0.1f, 3.0f, 0.1f), Vec3f(0.1f, -3.0f, 0.1f)), r,
                                       include, exclude);
    }
    // A sphere at y = 0.7 with radius 0.3 reaches 0.4, below the box top at 0.5. The return value
    // is the number of contacts listed.
    s32 Touch(u64 include, ColSphereResultArray_Z& list)
    {
        list.SetSize(0);
        mesh->GetCollisionSphere(node, data, Sphere_Z(Vec3f(0.1f, 0.7f, 0.1f), 0.3f), list, include, 0);
        return list.GetSize();
    }
};

} // namespace

TEST(Mesh_ZCollision, StripsCountByTheirMaterialsCollisionWord)
{
    MeshColScene s(BoxMesh());
    ColLineResult_Z r;
    ColSphereResultArray_Z list;
    // The material's default word 7 shares low bit 0x2 with the include mask, and 7 & 0x8 is 0, so
    // the exclude mask keeps nothing out; the reported flag is the material word 7 itself.
    ASSERT_EQ(s.Down(H(0x100) | 0x2, 0x8, r), 1);
    EXPECT_NEAR(r.m_Distance, 2.5f, 1e-4f);
    ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r.m_CollisionFlag, 7u);
    EXPECT_EQ(r.m_pObject, (Object_Z*)s.mesh);
    EXPECT_GE(r.m_Element, 0);
    EXPECT_GE(s.Touch(H(0x100) | 0x2, list), 1);
    EXPECT_EQ(list[0].m_CollisionFlag, 7u);

    // A material word with bit 31: its high word is all ones.
    s.mat->SetCollisionFlag(0x80000002u);
    // The expected flag is derived by the same helper, rather than written out, so the table below
    // checks only which masks count the strip.
    const u64 m = ColFlagFromMaterial(0x80000002u);
    struct Case {
        u64 include, exclude;
        bool counted;
    };
    const Case cases[] = {
        {H(0x100), 0, true},                // any high include bit counts it
        {H(0x100) | 0x2, 0, true},
        {H(0x100), H(0x200), false},        // any high exclude bit leaves it out
        {H(0x100), 0x2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.include << " " << c.exclude);
        EXPECT_EQ(s.Down(c.include, c.exclude, r), c.counted ? 1 : 0);
        if (c.counted) {
            EXPECT_EQ(r.m_CollisionFlag, m);
        }
    }
    // A plain word needs a shared low bit.
    s.mat->SetCollisionFlag(0x2);
    EXPECT_EQ(s.Down(H(0x100), 0, r), 0);

    // An earlier nearer hit stays, and the answer is still 1.
    r = EmptyLineResult();
    r.m_HasHit = 1;
    r.m_Distance = 0.5f;
    EXPECT_EQ(s.Down(H(0x100) | 0x2, 0, r, false), 1);
    EXPECT_EQ(r.m_Distance, 0.5f);
    EXPECT_EQ(r.m_pObject, nullptr);

    // A strip material index outside the list: the strip is skipped, nothing read past it.
    for (MeshStrip_Z& strip : s.mesh->GetStrips()) strip.m_Material = 99;
    EXPECT_EQ(s.Touch(H(0x100) | 0x2, list), 0);
    ColLineResult_Z sweep = EmptyLineResult();
    EXPECT_EQ(s.mesh->GetCollisionMovingSphere(s.node, s.data,
                                               Capsule_Z(Vec3f(0.1f, 3.0f, 0.1f), 6.0f, Vec3f(0, -1, 0), 0.25f), sweep,
                                               H(0x100) | 0x2, 0),
              0);
    EXPECT_EQ(s.Down(H(0x100) | 0x2, 0, r), 0);
}

TEST(Mesh_ZCollision, VolumesReplaceTheStripsAndFlag4KeepsOnlySegments)
{
    MeshRecord rec = BoxMesh();
    // The same box mesh, now with flag 0x4 and a material name on each strip.
    rec.head.flags = 0x4;   // material names follow the strips
    for (MeshStripRecord& strip : rec.strips) strip.materialName = "Mat";
    std::vector<float> box = HalfBox();
    std::array<float, 20> b{};
    std::copy(box.begin(), box.end(), b.begin());
    b[13] = -0.5f;          // standing on -0.5: the mesh's own box
    // A single box volume; with volumes present, the queries answer from the box instead of the
    // strips.
    rec.boxes = {b};
    ColLineResult_Z r;
    ColSphereResultArray_Z list;
    ColLineResult_Z sweep = EmptyLineResult();
    {
        MeshColScene s(rec);
        EXPECT_EQ(s.Down(H(0x100 | 0x40), 0, r), 0);                  // flag 0x4 without 0x80000
        ASSERT_EQ(s.Down(H(0x100 | 0x40 | 0x80000), 0, r), 1);
        // The reported word is 0x140, the include mask less 0x80000.
        EXPECT_EQ(r.m_CollisionFlag, H(0x140));
        EXPECT_EQ(r.m_Element, 0);                                      // the box's index
        // With b[13] at -0.5 the box's top sits at y = 0.5, so the segment still hits at 3 - 0.5 =
        // 2.5.
        EXPECT_NEAR(r.m_Distance, 2.5f, 1e-4f);
        EXPECT_EQ(s.Down(H(0x100 | 0x20 | 0x80000), 0, r), 0);          // no cylinder volume
        // A high exclude bit that matches the box removes it even when the include mask matches.
        EXPECT_EQ(s.Down(H(0x100 | 0x40 | 0x80000), H(0x100), r), 0);
        // Sphere and swept-sphere queries skip a mesh with object flag 0x4.
        EXPECT_EQ(s.Touch(H(0x100 | 0x40), list), 0);
        EXPECT_EQ(s.mesh->GetCollisionMovingSphere(s.node, s.data,
                                                   Capsule_Z(Vec3f(0.1f, 3.0f, 0.1f), 6.0f, Vec3f(0, -1, 0), 0.25f), sweep,
                                                   H(0x100 | 0x40), 0),
                  0);
    }

    // Without flag 0x4 the box answers the sphere queries with 0x140.
    MeshRecord plain = BoxMesh();
    plain.boxes = {b};
    MeshColScene p(plain);
    ASSERT_EQ(p.Touch(H(0x100 | 0x40), list), 1);
    EXPECT_EQ(list[0].m_CollisionFlag, H(0x140));
    ASSERT_EQ(p.mesh->GetCollisionMovingSphere(p.node, p.data,
                                               Capsule_Z(Vec3f(0.1f, 3.0f, 0.1f), 6.0f, Vec3f(0, -1, 0), 0.25f), sweep,
                                               H(0x100 | 0x40), 0),
              1);
    // The sweep stops a radius short of the segment's hit: 2.5 - 0.25 = 2.25.
    EXPECT_NEAR(sweep.m_Distance, 2.25f, 1e-4f);
}

namespace {

// Three sprites at x = 0, 1 and 5 of a set whose node stands at (10, 0, 0).
RotShapeRecord ThreeSprites()
{
    RotShapeRecord r;
    r.head.kind = 4;
    // Two corner entries per sprite (6 for 3 sprites) and 12 UVs (4 per sprite); sprite 2 alone
    // uses material 1, "PlainMat".
    r.centres = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}};
    r.materialIndexes = {0, 0, 1};
    r.corners = {{0.2f, 0.2f, 0}, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0},
                 {-0.2f, -0.2f, 0}};
    r.uvs.resize(12);
    r.materials = {"SpriteMat", "PlainMat"};
    r.facing = 1;
    return r;
}

} // namespace

TEST(RotShape_Z, RecordsRoundTripAndMismatchedArraysAreRefused)
{
    GeometryEnv env;
    Material_ZHdl spriteMat = env.NewMaterial("SpriteMat");
    // "PlainMat" is created as a material animation, not a material, and drives "Driven"; the set
    // must resolve it to Driven.
    MaterialAnim_ZHdl anim = env.Scene().New<MaterialAnim_ZHdl>("MaterialAnim", "PlainMat");
    Material_ZHdl driven = env.NewMaterial("Driven");
    anim->SetMaterial(driven);
    PayloadWriter w;
    WriteRotShape(w, "Sprites", ThreeSprites());
    RotShapeRVL_ZHdl set = env.Keep(env.Load<RotShapeRVL_ZHdl>("RotShape", "Sprites", w));
    EXPECT_EQ(set->GetGeometryType(), OBJECT_ROTSHAPE);
    ASSERT_EQ(set->GetNbSprites(), 3);
    EXPECT_EQ(set->GetMaterialIndexes()[2], 1);
    ExpectVec(set->GetCorners()[1], -0.2f, -0.2f, 0.0f);
    EXPECT_EQ(set->GetUVs().GetSize(), 12);
    EXPECT_EQ(set->GetFacingMode(), 1);
    // A plain material serves as it is; an animated one gives the material it drives.
    ASSERT_EQ(set->GetMaterials().GetSize(), 2);
    EXPECT_EQ((Material_Z*)set->GetMaterials()[0], (Material_Z*)spriteMat);
    EXPECT_EQ((Material_Z*)set->GetMaterials()[1], (Material_Z*)driven);
    EXPECT_EQ(set->GetSpriteMaterial(2), (Material_Z*)driven);

    RotShapeDataRecord d;
    // Sprite 1 carries 0x8, which reads back as hidden; sprite 2 carries 0x20, which reads back
    // unchanged.
    d.flags = {0, 0x8, 0x20};
    d.sprites.resize(3);
    d.sprites[2].position = {1, 2, 3};
    d.sprites[2].size = 0.5f;
    PayloadWriter wd;
    WriteRotShapeData(wd, "SpritesData", d);
    RotShapeDataRVL_ZHdl data = env.Keep(env.Load<RotShapeDataRVL_ZHdl>("RotShapeData", "SpritesData", wd));
    ASSERT_EQ(data->GetNbSprites(), 3);
    EXPECT_TRUE(data->IsSpriteHidden(1));
    EXPECT_EQ(data->GetSpriteFlags(2), 0x20);
    ExpectVec(data->GetRecords()[2].m_Position, 1.0f, 2.0f, 3.0f);
    // After HideObject(-1) sprite 0 reads hidden; UnHideObject(2) then shows sprite 2 again.
    data->HideObject(-1);
    data->UnHideObject(2);
    EXPECT_TRUE(data->IsSpriteHidden(0));
    EXPECT_FALSE(data->IsSpriteHidden(2));
    data->HideObject(7);    // past the sprites: nothing
    EXPECT_FALSE(data->IsSpriteHidden(7));

    // Corners that do not match the sprites: refused with a message, no sprite kept.
    RotShapeRecord bad = ThreeSprites();
    // Dropping one corner leaves 5 against the 6 that 3 sprites need, which the logged message
    // reports.
    bad.corners.pop_back();
    PayloadWriter wb;
    WriteRotShape(wb, "Bad", bad);
    bool failed = false;
    RotShapeRVL_ZHdl refused = env.Keep(env.Load<RotShapeRVL_ZHdl>("RotShape", "Bad", wb, &failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(refused->GetNbSprites(), 0);
    EXPECT_TRUE(env.Scene().Said("RotShape : malformed record: 3 sprites with 3 material indexes, 5 corners and 12 "
                                 "coordinates"));
}

TEST(RotShape_Z, TheSweepReportsTouchedSpritesInOrderWithDistanceAndNormal)
{
    GeometryEnv env;
    Material_ZHdl spriteMat = env.NewMaterial("SpriteMat");
    // 0x202 gives SpriteMat both the low bit 0x2 and 0x200; the plain material's default word
    // lacks 0x200.
    spriteMat->SetCollisionFlag(0x202);
    Material_ZHdl plain = env.NewMaterial("PlainMat");   // default word 7: no 0x200
    PayloadWriter w;
    WriteRotShape(w, "Sprites", ThreeSprites());
    RotShapeRVL_ZHdl set = env.Keep(env.Load<RotShapeRVL_ZHdl>("RotShape", "Sprites", w));
    RotShapeDataRVL_ZHdl data = env.Scene().New<RotShapeDataRVL_ZHdl>("RotShapeData", "SpritesData");
    data->SetNbRotShape(3);
    data->HideObject(1);
    // With the node at x = 10, the sprites stand at world x = 10, 11 and 15.
    Node_ZHdl node = env.Scene().NodeAt("SpritesNode", Vec3f(10.0f, 0.0f, 0.0f));
    node->SetObject(set);
    node->SetObjectDatas(data);

    ColLineResult_Z slots[3];
    for (ColLineResult_Z& r : slots) r = EmptyLineResult();
    // The sphere spans x from 10.0 to 11.2, covering sprites 0 and 1 but not sprite 2. Sprite 0
    // lies 0.6 from the centre, and the normal points from it along +x toward the centre.
    const Sphere_Z reach(Vec3f(10.6f, 0.0f, 0.0f), 0.6f);
    // No move (VEC3F_NULL and 0.0): only sprite 0 answers, as sprite 1 is hidden.
    ASSERT_EQ(set->GetCollisions(node, reach, VEC3F_NULL, 0.0f, slots, 3, H(0x10), 0), 1);
    EXPECT_EQ(slots[0].m_Element, 0);
    EXPECT_EQ(slots[0].m_pNode, (Node_Z*)node);
    EXPECT_EQ(slots[0].m_pObject, (Object_Z*)set);
    EXPECT_EQ(slots[0].m_pObjectDatas, (ObjectDatas_Z*)data);
    ExpectVec(slots[0].m_Point, 10.0f, 0.0f, 0.0f);
    // The reported flag joins the query's high word with the material word 0x202.
    EXPECT_EQ(slots[0].m_CollisionFlag, H(0x10) | 0x202);
    EXPECT_EQ(slots[0].m_VolumeCrossing, 0u);
    EXPECT_NEAR(slots[0].m_Distance, 0.6f, 1e-4f);
    ExpectVec(slots[0].m_Normal, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(slots[1].m_HasHit, 0);

    // Sprite 1 shown again: two sprites touched, the first ones in sprite order when slots run out.
    data->UnHideObject(1);
    EXPECT_EQ(set->GetCollisions(node, reach, VEC3F_NULL, 0.0f, slots, 3, H(0x10), 0), 2);
    EXPECT_EQ(slots[1].m_Element, 1);
    // With a single slot, only the first touched sprite in sprite order, sprite 0, is kept.
    EXPECT_EQ(set->GetCollisions(node, reach, VEC3F_NULL, 0.0f, slots, 1, H(0x10), 0), 1);
    EXPECT_EQ(slots[0].m_Element, 0);
    // Sprite 2's material lacks 0x200; the set needs 0x10.
    EXPECT_EQ(set->GetCollisions(node, Sphere_Z(Vec3f(15.0f, 0.0f, 0.0f), 1.0f), VEC3F_NULL, 0.0f, slots, 3, H(0x10),
                                 0),
              0);
    EXPECT_EQ(set->GetCollisions(node, reach, VEC3F_NULL, 0.0f, slots, 3, H(0x8), 0), 0);
}

TEST(CollisionVol_ZCollision, CrossingCodesOfAMove)
{
    SceneTestEnv env;
    CollisionVolRecord rec;
    rec.boxes.resize(2);
    // Box 0 keeps its default transform; this translation of -2 puts box 1 around x = 2, so the
    // two boxes meet at x = 0.5 on the path used below.
    rec.boxes[1].toBox = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2.0f, 0, 0, 1};   // the cube around x = 2
    ObjectHeadRecord head;
    head.kind = 15;
    PayloadWriter w;
    WriteCollisionVol(w, "Vol", head, rec);
    CollisionVol_ZHdl vol = env.New<CollisionVol_ZHdl>("CollisionVol", "Vol");
    ASSERT_EQ(SceneTestEnv::LoadInto(vol, w), w.Size());
    // The node at z = 5 matches the z of every case point.
    Node_ZHdl node = env.NodeAt("VolNode", Vec3f(0.0f, 0.0f, 5.0f));

    struct Case {
        const char* what;
        Vec3f from, to;
        s32 answer;
        // 1 entered, 2 inside, 3 left, 0 no crossing, as the case names show.
        u32 code;
    };
    const Case cases[] = {
        {"from a face to inside: entered", {0.5f, 0, 5}, {0, 0, 5}, 1, 1},
        {"from inside onto a face: inside", {0, 0, 5}, {0.5f, 0, 5}, 1, 2},
        {"from one box into the other: inside", {0, 0, 5}, {2, 0, 5}, 1, 2},
        {"out of the volume: left", {2, 0, 5}, {4, 0, 5}, 1, 3},
        {"outside all along", {4, 0, 5}, {6, 0, 5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColLineResult_Z r = EmptyLineResult();
        // Reset before each call, so each case reads only its own crossing code.
        r.m_VolumeCrossing = 0;
        EXPECT_EQ(vol->GetCollisions(node, Sphere_Z(c.from, 0.3f), c.to, 1.0f, &r, 1, COLFLAG_VOLUME_HIT, 0),
                  c.answer);
        EXPECT_EQ(r.m_VolumeCrossing, c.code);
        if (!c.answer) {
            EXPECT_EQ(r.m_HasHit, 0);
            continue;
        }
        EXPECT_EQ(r.m_HasHit, 1);
        // A volume answer names no element: -1.
        EXPECT_EQ(r.m_Element, -1);
        EXPECT_EQ(r.m_CollisionFlag, COLFLAG_VOLUME_HIT);
        EXPECT_EQ(r.m_pNode, (Node_Z*)node);
        EXPECT_EQ(r.m_pObject, (Object_Z*)vol);
    }
    ColLineResult_Z r = EmptyLineResult();
    // The same move back across the volume, under H(0x10) instead of COLFLAG_VOLUME_HIT, answers
    // 0.
    EXPECT_EQ(vol->GetCollisions(node, Sphere_Z(Vec3f(4, 0, 5), 0.3f), Vec3f(0, 0, 5), 1.0f, &r, 1, H(0x10), 0), 0);
}

TEST(CollisionVol_ZCollision, EveryShapeOfALargeVolumeCounts)
{
    SceneTestEnv env;
    CollisionVolRecord rec;
    rec.boxes.resize(40);
    for (size_t i = 0; i < rec.boxes.size(); ++i)   // box i: the cube around x = 3i
        rec.boxes[i].toBox = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3.0f * float(i), 0, 0, 1};
    ObjectHeadRecord head;
    head.kind = 15;
    PayloadWriter w;
    WriteCollisionVol(w, "Big", head, rec);
    CollisionVol_ZHdl vol = env.New<CollisionVol_ZHdl>("CollisionVol", "Big");
    ASSERT_EQ(SceneTestEnv::LoadInto(vol, w), w.Size());
    Node_ZHdl node = env.NodeAt("BigNode", VEC3F_NULL);
    ColLineResult_Z r = EmptyLineResult();
    // The move from x = -5 to 117 runs into box 0 and through box 39, the last of the 40 cubes
    // spaced 3 apart.
    ASSERT_EQ(vol->GetCollisions(node, Sphere_Z(Vec3f(-5, 0, 0), 0.3f), Vec3f(117, 0, 0), 1.0f, &r, 1,
                                 COLFLAG_VOLUME_HIT, 0),
              1);
    EXPECT_EQ(r.m_VolumeCrossing, 1u);
    // Box 39 at x = 117 lies beyond bit 31, so the mask reports no box even though the point is
    // inside it.
    EXPECT_EQ(vol->GetBoxMask(node, Vec3f(117, 0, 0)), 0u);   // past the mask's 32 bits
}

TEST(Emiter_ZCollision, TheZoneOfAnOpening)
{
    SceneTestEnv env;
    Node_ZHdl node = env.NodeAt("JetNode", Vec3f(0.0f, 0.0f, 0.0f));
    Emiter_ZHdl jet = env.New<Emiter_ZHdl>("Emiter", "Jet");
    // Reloads the same emitter on each call, so each case sees only its own apex and opening; the
    // probe sphere has radius 0.1 and no move.
    auto zone = [&](f32 apex, f32 theta, const Vec3f& p, ColLineResult_Z* r) {
        ObjectHeadRecord head;
        head.kind = 16;
        PayloadWriter w;
        WriteEmiter(w, "Jet", head, {apex, 1.0f, 1.0f, theta});
        SceneTestEnv::LoadInto(jet, w);
        Sphere_Z s(p, 0.1f);
        Vec3f v = VEC3F_NULL;
        return jet->GetCollision(node, s, v, 0.0f, r, 1);
    };
    // At 100 degrees from the axis: inside an opening of 4 radians (reflex, either side
    // counts), outside one of 2 radians (both sides needed).
    const f32 c = 0.17364818f, sn = 0.98480775f;
    // The point lies 0.5 from the origin: 0.5·0.9848 along x and -0.5·0.1736 along z, which is 100
    // degrees from +z. Half of 4 radians is about 114.6 degrees (inside); half of 2 radians is
    // about 57.3 degrees (outside).
    const Vec3f wide(0.5f * sn, 0.0f, -0.5f * c);
    struct Case {
        f32 apex, theta;
        Vec3f p;
        s32 in;
    };
    const Case cases[] = {
        {0.0f, 4.0f, wide, 1},
        {0.0f, 2.0f, wide, 0},
        {0.0f, 4.0f, {0.0f, 0.0f, -0.5f}, 0},     // straight behind
        {0.0f, 2.0f, {0.0f, 0.0f, 0.5f}, 1},
        {0.0f, 2.0f, {0.0f, 0.6f, 0.5f}, 0},      // above h / 2
        {0.0f, 2.0f, {0.0f, 0.0f, 1.2f}, 0},      // beyond R
        {0.4f, 4.0f, {0.0f, 0.0f, 0.5f}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.apex << " " << k.theta << " " << k.p.x << " " << k.p.y << " " << k.p.z);
        // A null result pointer asks only whether the point is inside the zone.
        EXPECT_EQ(zone(k.apex, k.theta, k.p, nullptr), k.in);
    }
    ColLineResult_Z r = EmptyLineResult();
    // The point (0.3, 0, 0.4) lies 0.5 from the node, and that is the distance reported.
    zone(0.0f, 2.0f, Vec3f(0.3f, 0.0f, 0.4f), &r);
    EXPECT_NEAR(r.m_Distance, 0.5f, 1e-4f);
}
