// Skins in the collision queries: a box mesh of side 1 on bone ROOT of a two-bone skeleton,
// with bone spheres of the third list, all loaded from the data kit's records.
#include "Support/GeometryTestEnv.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PointsCache_Z.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

constexpr u64 SkinHigh(u32 bits) { return ColFlagHigh(bits); }
constexpr u64 MESHES = 0x2 | SkinHigh(0x100);
constexpr u64 DUR = SkinHigh(0x100000);

struct SkinColScene {
    GeometryEnv env;
    std::unique_ptr<PointsCache_Z> cache = std::make_unique<PointsCache_Z>();
    SkinRVL_ZHdl skin;
    Skel_ZHdl skel;
    Node_ZHdl node;

    // Box "Box" (24 points, and a 25th point no bone lists) skinned on ARM; spheres of the
    // third list as given (bone, name, centre, radius).
    explicit SkinColScene(std::vector<SphereColRecord> spheres)
    {
        gData.m_pPointsCache = cache.get();
        env.MakeRenderer();
        env.Keep(env.NewMaterial("Mat"))->SetCollisionFlag(0x2);
        MeshRecord box = BoxMesh("Mat");
        box.points.push_back({9, 9, 9});
        env.LoadMesh("Box", box);
        SkinRecord rec;
        rec.head.kind = 3;
        rec.head.sphere = {{0, 0, 0}, 3.0f};
        rec.objects = {"Box"};
        std::vector<BlendRecord> all;
        for (uint32_t i = 0; i < 24; ++i) all.push_back({i, 1.0f});
        rec.parts = {{"ARM", {{0, all, {}}}}};
        PayloadWriter w, ws;
        WriteSkin(w, "Body", rec);
        skin = env.Keep(env.Load<SkinRVL_ZHdl>("Skin", "Body", w));
        SkelRecord s;
        BoneRecord root, arm;
        root.name = "ROOT";
        arm.name = "ARM";
        arm.father = "ROOT";
        arm.translation = {2.0f, 0.0f, 0.0f};
        s.bones = {root, arm};
        LinkBones(s.bones);
        s.root = "ROOT";
        s.otherDatas.push_back({"MeshData", "BoxData", {}});
        WriteMeshData(s.otherDatas.back().payload, "BoxData", {});
        s.boneLists.push_back({});
        s.spheres[2] = std::move(spheres);
        WriteSkel(ws, "BodySkel", s);
        skel = env.Keep(env.Load<Skel_ZHdl>("Skel", "BodySkel", ws));
        skel->UpdateTree();
        node = env.Keep(env.Scene().NodeAt("Character", Vec3f(0.0f, 0.0f, 0.0f)));
        node->SetObject(skin);
        node->SetObjectDatas(skel);
    }
    ~SkinColScene()
    {
        node = Node_ZHdl();
        skel = Skel_ZHdl();
        skin = SkinRVL_ZHdl();
        env.m_Kept.clear();
        env.Scene().Collect();
        cache.reset();
        gData.m_pPointsCache = nullptr;
    }
    u8 Lines(const Segment_Z& seg, u64 include, ColLineResult_Z& r, u64 exclude = 0)
    {
        return skin->GetCollisionLines(node, skel, seg, r, include, exclude);
    }
    PointsDatas_Z* BoxData() { return skel->GetOtherDatas()[0]; }
    s32 Bone(const char* name) { return gData.m_pAnimationManager->GetNodeByName(Name_Z(name)); }
};

SphereColRecord Sphere(const char* bone, const char* name, SceneVec3 c, float r) { return {{c, r}, bone, name}; }

const Segment_Z DOWN(Vec3f(0.0f, 3.0f, 0.0f), Vec3f(0.0f, -3.0f, 0.0f));       // onto the box's top
const Segment_Z AT_ARM(Vec3f(2.0f, 3.0f, 0.0f), Vec3f(2.0f, -3.0f, 0.0f));     // beside the box

} // namespace

TEST(Skin_ZCollision, MeshAndSphereAtOneDistanceGiveTheSphere)
{
    SkinColScene s({Sphere("ROOT", "DUR", {0, 0, 0}, 0.5f)});
    ColLineResult_Z mesh = EmptyLineResult(), sphere = EmptyLineResult(), both = EmptyLineResult();
    ASSERT_EQ(s.Lines(DOWN, MESHES, mesh), 1);
    ASSERT_EQ(s.Lines(DOWN, DUR, sphere), 1);
    EXPECT_NEAR(mesh.m_Distance, 2.5f, 1e-4f);
    EXPECT_NEAR(sphere.m_Distance, 2.5f, 1e-4f);
    EXPECT_EQ(mesh.m_CollisionFlag, 0x2u);
    EXPECT_EQ(sphere.m_CollisionFlag, COLFLAG_SKIN_DUR_HIT);
    EXPECT_EQ(sphere.m_pObject, (Object_Z*)s.skin);
    EXPECT_EQ(sphere.m_pObjectDatas, (ObjectDatas_Z*)s.skel);
    EXPECT_EQ(sphere.m_Element, 0);
    // The sphere comes after the meshes: a kept hit (a mesh's) at its distance is replaced.
    both = mesh;
    both.m_Distance = sphere.m_Distance;
    ASSERT_EQ(s.Lines(DOWN, DUR, both), 1);
    EXPECT_EQ(both.m_CollisionFlag, COLFLAG_SKIN_DUR_HIT);
    EXPECT_EQ(both.m_Element, 0);
    // A strictly nearer kept hit stays, and the skin still answers 1.
    both.m_Distance = 1.0f;
    both.m_CollisionFlag = 0x8;
    EXPECT_EQ(s.Lines(DOWN, MESHES | DUR, both), 1);
    EXPECT_EQ(both.m_CollisionFlag, 0x8u);
}

TEST(Skin_ZCollision, OnlyShownDurSpheresAnswerAndOnlyWith0x100000)
{
    SkinColScene s({Sphere("ARM", "SHADOW", {0, 0, 0}, 0.4f), Sphere("ARM", "DUR", {0, 0.5f, 0}, 0.4f)});
    ColLineResult_Z r = EmptyLineResult();
    EXPECT_EQ(s.Lines(AT_ARM, MESHES, r), 0);           // meshes only: the box is not there
    ASSERT_EQ(s.Lines(AT_ARM, MESHES | DUR, r), 1);
    EXPECT_EQ(r.m_Element, 1);                          // the "DUR" one, not "SHADOW"
    EXPECT_NEAR(r.m_Point.y, 0.9f, 1e-4f);
    // Hiding the bone hides its spheres.
    Node_Z* arm = s.skel->GetNode(s.Bone("ARM"));
    ASSERT_NE(arm, nullptr);
    arm->EnableFlag(NODE_BONE_HIDDEN, 0);
    r = EmptyLineResult();
    EXPECT_EQ(s.Lines(AT_ARM, MESHES | DUR, r), 0);
}

TEST(Skin_ZCollision, MeshesArePosedOncePerFrameAndFollowTheirBone)
{
    SkinColScene s({});
    // Every slot full of stale points first.
    for (u16 k = 0; k < PointsCache_Z::NB_SLOTS; ++k)
        for (u32 i = 0; i < PointsCache_Z::POINTS_PER_SLOT; ++i) s.cache->GetPoints(k)[i] = Vec3f(7, 7, 7);
    ColLineResult_Z r = EmptyLineResult();
    ASSERT_EQ(s.Lines(DOWN, MESHES, r), 1);
    PointsDatas_Z* data = s.BoxData();
    const u16 slot = data->GetCacheSlot();
    ASSERT_NE(slot, PointsDatas_Z::NO_CACHE_SLOT);
    Vec3f* posed = s.cache->GetPoints(slot);
    ExpectVec(posed[24], 0, 0, 0);                      // listed by no bone: cleared
    const Vec3f corner = posed[0];

    // A second query of the frame does not pose again.
    posed[0] = Vec3f(5, 5, 5);
    r = EmptyLineResult();
    s.Lines(DOWN, MESHES, r);
    StaticArray_Z<ColSphereResult_Z, 128> list;
    list.SetSize(0);
    s.skin->GetCollisionSphere(s.node, s.skel, Sphere_Z(Vec3f(0, 0.7f, 0), 0.5f), list, MESHES, 0);
    EXPECT_EQ(data->GetCacheSlot(), slot);
    ExpectVec(posed[0], 5, 5, 5);

    // The next frame's update invalidates it: ARM raised by 1 moves every point up.
    Node_Z* arm = s.skel->GetNode(s.Bone("ARM"));
    ASSERT_NE(arm, nullptr);
    arm->SetTranslation(Vec3f(2.0f, 1.0f, 0.0f));
    s.skel->UpdateTree();
    s.skel->UpdateObject(s.node);
    s.node->UpdateCache();
    ASSERT_NE(data->GetCacheSlot(), PointsDatas_Z::NO_CACHE_SLOT);
    const Vec3f* again = s.cache->GetPoints(data->GetCacheSlot());
    ExpectVec(again[0], corner.x, corner.y + 1.0f, corner.z);
}

// A skin asked again within its frame uses its slot: the slot becomes the most recently used,
// so fifteen other clients taking slots after it leave it alone.
TEST(Skin_ZCollision, APosedMeshAskedAgainIsTheLastSlotGivenAway)
{
    SkinColScene s({});
    ColLineResult_Z r = EmptyLineResult();
    ASSERT_EQ(s.Lines(DOWN, MESHES, r), 1);
    PointsDatas_Z* data = s.BoxData();
    const u16 slot = data->GetCacheSlot();
    ASSERT_NE(slot, PointsDatas_Z::NO_CACHE_SLOT);
    std::vector<PointsDatas_ZHdl> others;
    auto take = [&] {
        others.push_back(s.env.Scene().New<PointsDatas_ZHdl>("MeshData", ("Other" + std::to_string(others.size())).c_str()));
        PointsDatas_Z* d = others.back();
        Object_ZHdl none;
        d->SetCacheEntry(s.cache->GetFreeEntry(d, 1), none);
        s.cache->MoveToFront(d->GetCacheSlot());
        return d->GetCacheSlot();
    };
    for (int i = 0; i < 15; ++i) EXPECT_NE(take(), slot);   // the skin's slot is now the least recent
    r = EmptyLineResult();
    ASSERT_EQ(s.Lines(DOWN, MESHES, r), 1);                 // asked again: a hit
    EXPECT_EQ(data->GetCacheSlot(), slot);
    for (int i = 0; i < 15; ++i) EXPECT_NE(take(), slot);
    EXPECT_EQ(data->GetCacheSlot(), slot);
    EXPECT_EQ(take(), slot);                                // the sixteenth takes it
    EXPECT_EQ(data->GetCacheSlot(), PointsDatas_Z::NO_CACHE_SLOT);
}

TEST(Skin_ZCollision, SpheresAndSweepsGoThroughTheMeshesWithinTheBounds)
{
    SkinColScene s({Sphere("ROOT", "DUR", {0, 0, 0}, 0.5f)});
    StaticArray_Z<ColSphereResult_Z, 128> list;
    list.SetSize(0);
    EXPECT_EQ(s.skin->GetCollisionSphere(s.node, s.skel, Sphere_Z(Vec3f(0, 0.8f, 0), 0.5f), list, MESHES | DUR, 0), 1);
    ASSERT_GT(list.GetSize(), 0);
    EXPECT_EQ(list[0].m_pNode, (Node_Z*)s.node);
    ColLineResult_Z r = EmptyLineResult();
    ASSERT_EQ(s.skin->GetCollisionMovingSphere(s.node, s.skel, Capsule_Z(Vec3f(0, 3, 0), 6.0f, Vec3f(0, -1, 0), 0.25f),
                                               r, MESHES, 0),
              1);
    EXPECT_NEAR(r.m_Distance, 2.25f, 1e-4f);
    // Far outside the skin's bounds: nothing is asked, nothing posed.
    s.BoxData()->InvalidCache();
    list.SetSize(0);
    EXPECT_EQ(s.skin->GetCollisionSphere(s.node, s.skel, Sphere_Z(Vec3f(40, 0, 0), 0.5f), list, MESHES, 0), 0);
    EXPECT_EQ(s.BoxData()->GetCacheSlot(), PointsDatas_Z::NO_CACHE_SLOT);
}

// The meshes collide in the pose the skin gave them: ARM raised by 1 raises every answer by 1,
// also where the mesh's rest-pose bounds would not reach.
TEST(Skin_ZCollision, TheMeshesCollideInTheirCurrentPose)
{
    SkinColScene s({});
    auto segment = [&] {
        ColLineResult_Z r = EmptyLineResult();
        return s.Lines(DOWN, MESHES, r) ? r.m_Distance : -1.0f;
    };
    auto sweep = [&] {
        ColLineResult_Z r = EmptyLineResult();
        return s.skin->GetCollisionMovingSphere(s.node, s.skel, Capsule_Z(Vec3f(0, 3, 0), 6.0f, Vec3f(0, -1, 0), 0.25f),
                                                r, MESHES, 0)
                   ? r.m_Distance
                   : -1.0f;
    };
    auto sphere = [&] {
        StaticArray_Z<ColSphereResult_Z, 128> list;
        list.SetSize(0);
        s.skin->GetCollisionSphere(s.node, s.skel, Sphere_Z(Vec3f(0, 1.8f, 0), 0.5f), list, MESHES, 0);
        f32 nearest = -1.0f;
        for (s32 i = 0; i < list.GetSize(); ++i)
            if (nearest < 0.0f || list[i].m_Distance < nearest) nearest = list[i].m_Distance;
        return nearest;
    };
    struct Case {
        const char* what;
        std::function<f32()> ask;
        f32 rest, raised;           // -1: no answer
    };
    const Case cases[] = {
        {"segment", segment, 2.5f, 1.5f},
        {"swept sphere", sweep, 2.25f, 1.25f},
        {"sphere", sphere, -1.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node_Z* arm = s.skel->GetNode(s.Bone("ARM"));
        ASSERT_NE(arm, nullptr);
        for (f32 lift : {0.0f, 1.0f}) {
            arm->SetTranslation(Vec3f(2.0f, lift, 0.0f));
            s.skel->UpdateTree();
            s.skel->UpdateObject(s.node);
            s.node->UpdateCache();
            EXPECT_NEAR(c.ask(), lift == 0.0f ? c.rest : c.raised, 1e-4f) << "lift " << lift;
        }
    }
}
