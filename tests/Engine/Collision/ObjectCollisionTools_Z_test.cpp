// The shape tests, the polynomial solvers and the conversions back to world space.
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PolySolver_Z.h"
#include "Engine/Render/SceneTestEnv.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The canonical box itself (x, z in [-1, 1], y in [0, 1]).
Box_Z UnitBox()
{
    Box_Z b;
    b.m_Mat.SetIdentity();
    b.m_Factor = Vec3f(1.0f, 1.0f, 1.0f);
    b.m_Unused = 0.0f;
    return b;
}

ColLineResult_Z Earlier(f32 distance)
{
    ColLineResult_Z r = EmptyLineResult();
    r.m_HasHit = 1;
    r.m_Distance = distance;
    r.m_Point = Vec3f(9.0f, 9.0f, 9.0f);
    r.m_Normal = Vec3f(0.0f, 0.0f, 1.0f);
    r.m_CollisionFlag = 0x77;
    return r;
}

constexpr u64 FLAGS = ColFlagHigh(0x8800);

} // namespace

TEST(ObjectCollisionTools_Z, SegmentsStartingInsideASphereOrABoxReportNothing)
{
    const Sphere_Z sphere(Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
    const Box_Z box = UnitBox();
    ColLineResult_Z r = EmptyLineResult();
    EXPECT_EQ(SegmentVSSphere(Segment_Z(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(5.0f, 0.0f, 0.0f)), sphere, r, FLAGS), 0);
    EXPECT_EQ(SegmentVSBox(Segment_Z(Vec3f(0.0f, 0.5f, 0.0f), Vec3f(5.0f, 0.5f, 0.0f)), box, r, FLAGS), 0);
    EXPECT_EQ(r.m_HasHit, 0);

    // From outside: the entry point, with the flags of the caller.
    ASSERT_EQ(SegmentVSSphere(Segment_Z(Vec3f(-3.0f, 0.0f, 0.0f), Vec3f(2.0f, 0.0f, 0.0f)), sphere, r, FLAGS), 1);
    EXPECT_NEAR(r.m_Distance, 2.0f, 1e-4f);
    ExpectVec(r.m_Point, -1.0f, 0.0f, 0.0f, 1e-4f);
    ExpectVec(r.m_Normal, -1.0f, 0.0f, 0.0f, 1e-4f);
    EXPECT_EQ(r.m_CollisionFlag, FLAGS);
    r = EmptyLineResult();
    ASSERT_EQ(SegmentVSBox(Segment_Z(Vec3f(3.0f, 0.5f, 0.0f), Vec3f(-2.0f, 0.5f, 0.0f)), box, r, FLAGS), 1);
    EXPECT_NEAR(r.m_Distance, 2.0f, 1e-4f);
    ExpectVec(r.m_Normal, 1.0f, 0.0f, 0.0f);
    // A farther hit leaves a nearer record alone.
    r = Earlier(1.0f);
    EXPECT_EQ(SegmentVSBox(Segment_Z(Vec3f(3.0f, 0.5f, 0.0f), Vec3f(-2.0f, 0.5f, 0.0f)), box, r, FLAGS), 0);
    EXPECT_EQ(r.m_CollisionFlag, 0x77u);
}

TEST(ObjectCollisionTools_Z, SpheresExactlyTouchingGiveNoContact)
{
    const Sphere_Z volume(Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
    ColSphereResultArray_Z list;
    SphereVSSphere(Sphere_Z(Vec3f(2.0f, 0.0f, 0.0f), 1.0f), volume, list, FLAGS);
    EXPECT_EQ(list.GetSize(), 0);
    SphereVSSphere(Sphere_Z(Vec3f(1.5f, 0.0f, 0.0f), 1.0f), volume, list, FLAGS);
    ASSERT_EQ(list.GetSize(), 1);
    ExpectVec(list[0].m_Point, 1.0f, 0.0f, 0.0f, 1e-4f);
    EXPECT_NEAR(list[0].m_Distance, 0.5f, 1e-4f);
    ExpectVec(list[0].m_Normal, 1.0f, 0.0f, 0.0f, 1e-4f);
    EXPECT_EQ(list[0].m_pNode, nullptr);
    EXPECT_EQ(list[0].m_CollisionFlag, FLAGS);
    // Concentric spheres: a contact on top instead of a direction of NaN.
    SphereVSSphere(Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 0.5f), volume, list, FLAGS);
    ASSERT_EQ(list.GetSize(), 2);
    ExpectVec(list[1].m_Normal, 0.0f, 1.0f, 0.0f);
}

TEST(ObjectCollisionTools_Z, SweepsAgainstSphereVolumes)
{
    const Sphere_Z volume(Vec3f(0.0f, 0.0f, 0.0f), 1.0f);
    struct Case {
        const char* what;
        Vec3f origin, dir;
        bool hit;
        f32 distance;
        Vec3f point, normal;
    };
    const Case cases[] = {
        // Starting at the centre: distance 0 and the normal up, over an earlier nearer hit.
        {"from the centre", {0, 0, 0}, {1, 0, 0}, true, 0.0f, {0, 0, 0}, {0, 1, 0}},
        {"starting inside", {0.5f, 0, 0}, {-1, 0, 0}, true, 0.0f, {0.5f, 0, 0}, {1, 0, 0}},
        // Wholly behind the start, though the spheres overlap there.
        {"behind the start", {1.5f, 0, 0}, {1, 0, 0}, false, 0, {}, {}},
        {"from outside", {-5.0f, 0, 0}, {1, 0, 0}, true, 3.5f, {-1.5f, 0, 0}, {-1, 0, 0}},
        {"beside", {-5.0f, 2.0f, 0}, {1, 0, 0}, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColLineResult_Z r = Earlier(0.25f);
        MovingSphereVSSphere(Capsule_Z(c.origin, 10.0f, c.dir, 0.5f), volume, r, FLAGS);
        if (!c.hit) {
            EXPECT_EQ(r.m_CollisionFlag, 0x77u);
            continue;
        }
        if (c.distance > 0.25f) {   // a farther hit keeps the earlier one
            EXPECT_EQ(r.m_CollisionFlag, 0x77u);
            r = EmptyLineResult();
            MovingSphereVSSphere(Capsule_Z(c.origin, 10.0f, c.dir, 0.5f), volume, r, FLAGS);
        }
        EXPECT_EQ(r.m_HasHit, 1);
        EXPECT_NEAR(r.m_Distance, c.distance, 1e-4f);
        ExpectVec(r.m_Point, c.point.x, c.point.y, c.point.z, 1e-4f);
        ExpectVec(r.m_Normal, c.normal.x, c.normal.y, c.normal.z, 1e-4f);
        EXPECT_EQ(r.m_CollisionFlag, FLAGS);
    }
}

TEST(ObjectCollisionTools_Z, ASphereAtABoxCornerTouchesThreeFacesAndTheRecordKeepsTheFirst)
{
    const Box_Z box = UnitBox();
    const Sphere_Z sphere(Vec3f(1.2f, 1.2f, 1.2f), 0.5f);
    ColSphereResultArray_Z list;
    ASSERT_EQ(SphereVSBox(sphere, box, list, FLAGS), 1);
    ASSERT_EQ(list.GetSize(), 3);
    // Faces in order: top, +x, +z.
    ExpectVec(list[0].m_Normal, 0.0f, 1.0f, 0.0f);
    ExpectVec(list[1].m_Normal, 1.0f, 0.0f, 0.0f);
    ExpectVec(list[2].m_Normal, 0.0f, 0.0f, 1.0f);
    for (const ColSphereResult_Z& c : list) ExpectVec(c.m_Point, 1.0f, 1.0f, 1.0f, 1e-4f);

    ColLineResult_Z r = EmptyLineResult();
    ASSERT_EQ(SphereVSBox(sphere, box, r, FLAGS), 1);
    ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);

    // A segment onto the top +x edge, where both faces give the same distance: the top face.
    const f32 k = 0.70710678f;
    r = EmptyLineResult();
    ASSERT_EQ(SegmentVSBox(Segment_Z(Vec3f(2.0f, 2.0f, 0.0f), Vec3f(k, k, 0.0f) * -1.0f, 3.0f), box, r, FLAGS), 1);
    ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);
    ExpectVec(r.m_Point, 1.0f, 1.0f, 0.0f, 1e-4f);

    // A swept sphere onto the top face, and onto a corner from along its diagonal.
    r = EmptyLineResult();
    ASSERT_EQ(MovingSphereVSBox(Capsule_Z(Vec3f(0.0f, 3.0f, 0.0f), 5.0f, Vec3f(0, -1, 0), 0.5f), box, r, FLAGS), 1);
    EXPECT_NEAR(r.m_Distance, 1.5f, 1e-4f);
    ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);
    r = EmptyLineResult();
    const f32 d = 0.57735027f;
    ASSERT_EQ(MovingSphereVSBox(Capsule_Z(Vec3f(3.0f, 3.0f, 3.0f), 6.0f, Vec3f(-d, -d, -d), 0.5f), box, r, FLAGS), 1);
    ExpectVec(r.m_Normal, d, d, d, 1e-3f);
}

TEST(ObjectCollisionTools_Z, CylindersFromTheSideTheCapsAndTheRoundedRim)
{
    Cylindre_Z cyl;
    cyl.m_Origin = Vec3f(0.0f, 0.0f, 0.0f);
    cyl.m_Direction = Vec3f(0.0f, 1.0f, 0.0f);
    cyl.m_Length = 1.0f;
    cyl.m_Radius = 1.0f;
    cyl.m_Unused = 0.0f;
    struct Case {
        const char* what;
        Vec3f origin, dir;
        f32 distance;
        Vec3f point, normal;
    };
    const Case cases[] = {
        {"side", {3.0f, 0.5f, 0.0f}, {-1, 0, 0}, 1.5f, {1.5f, 0.5f, 0}, {1, 0, 0}},
        {"top cap", {0.0f, 3.0f, 0.0f}, {0, -1, 0}, 1.5f, {0, 1.5f, 0}, {0, 1, 0}},
        {"base cap", {0.2f, -3.0f, 0.0f}, {0, 1, 0}, 2.5f, {0.2f, -0.5f, 0}, {0, -1, 0}},
        // Over the top rim: the centre at contact and the normal from the ring to it.
        {"top rim", {3.0f, 1.3f, 0.0f}, {-1, 0, 0}, 1.6f, {1.4f, 1.3f, 0}, {0.8f, 0.6f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColLineResult_Z r = EmptyLineResult();
        ASSERT_EQ(MovingSphereVSCylindre(Capsule_Z(c.origin, 10.0f, c.dir, 0.5f), cyl, r, FLAGS), 1);
        EXPECT_NEAR(r.m_Distance, c.distance, 2e-3f);
        ExpectVec(r.m_Point, c.point.x, c.point.y, c.point.z, 2e-3f);
        ExpectVec(r.m_Normal, c.normal.x, c.normal.y, c.normal.z, 2e-3f);
    }
    ColLineResult_Z r = EmptyLineResult();
    EXPECT_EQ(MovingSphereVSCylindre(Capsule_Z(Vec3f(3.0f, 2.0f, 0.0f), 10.0f, Vec3f(-1, 0, 0), 0.5f), cyl, r, FLAGS),
              0);
    EXPECT_EQ(r.m_HasHit, 0);

    // The segment and sphere forms fold what the primitive tests find.
    ASSERT_EQ(SegmentVSCylindre(Segment_Z(Vec3f(3.0f, 0.5f, 0.0f), Vec3f(-3.0f, 0.5f, 0.0f)), cyl, r, FLAGS), 1);
    EXPECT_NEAR(r.m_Distance, 2.0f, 1e-4f);
    ColSphereResultArray_Z list;
    SphereVSCylindre(Sphere_Z(Vec3f(1.2f, 0.5f, 0.0f), 0.5f), cyl, list, FLAGS);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_NEAR(list[0].m_Distance, 0.2f, 1e-4f);
}

TEST(ObjectCollisionTools_Z, StripsAndPatchGrids)
{
    // A flat strip of two triangles over [0, 1]^2 at y = 0, facing up with parity 0.
    const Vec3f pts[4] = {Vec3f(0, 0, 0), Vec3f(0, 0, 1), Vec3f(1, 0, 0), Vec3f(1, 0, 1)};
    const u16 idx[4] = {0, 1, 2, 3};
    ColSphereResultArray_Z list;
    EXPECT_EQ(SphereVSStrip(Sphere_Z(Vec3f(0.3f, 0.2f, 0.3f), 0.5f), pts, idx, 2, 0, list, FLAGS), 1);
    ASSERT_GE(list.GetSize(), 1);
    ExpectVec(list[0].m_Normal, 0.0f, 1.0f, 0.0f);
    list.SetSize(0);
    // The other parity turns the faces away.
    EXPECT_EQ(SphereVSStrip(Sphere_Z(Vec3f(0.3f, 0.2f, 0.3f), 0.5f), pts, idx, 2, 1, list, FLAGS), 0);

    ColLineResult_Z r = EmptyLineResult();
    MovingSphereVSStrip(Capsule_Z(Vec3f(0.7f, 2.0f, 0.6f), 5.0f, Vec3f(0, -1, 0), 0.25f), pts, idx, 2, 0, r, FLAGS);
    ASSERT_EQ(r.m_HasHit, 1);
    EXPECT_NEAR(r.m_Distance, 1.75f, 1e-4f);
    ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);

    // The same square as a patch grid of level 1; its second triangle absent.
    Vec4f grid[4 + 2] = {Vec4f(0, 0, 0, 1), Vec4f(1, 0, 0, 1), Vec4f(0, 0, 1, 1), Vec4f(1, 0, 1, 1),
                         Vec4f(0, 1, 0, 1), Vec4f(0, 1, 0, 0)};
    CollisionReport_Z rep;
    EXPECT_EQ(GetCollisionLineVsPatch(Segment_Z(Vec3f(0.2f, 1.0f, 0.2f), Vec3f(0.2f, -1.0f, 0.2f)), grid, rep, 1), 1);
    EXPECT_NEAR(rep.m_Distance, 1.0f, 1e-4f);
    EXPECT_EQ(rep.m_U, 0.5f);
    EXPECT_EQ(GetCollisionLineVsPatch(Segment_Z(Vec3f(0.9f, 1.0f, 0.9f), Vec3f(0.9f, -1.0f, 0.9f)), grid, rep, 1), 0);
    list.SetSize(0);
    GetCollisionSphereVsPatch(Sphere_Z(Vec3f(0.2f, 0.3f, 0.2f), 0.5f), grid, list, 1, FLAGS);
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_EQ(GetCollisionMovingSphereVsPatch(Capsule_Z(Vec3f(0.2f, 2.0f, 0.2f), 5.0f, Vec3f(0, -1, 0), 0.5f), grid,
                                              rep, 1),
              1);
    EXPECT_NEAR(rep.m_Distance, 1.5f, 1e-4f);
}

TEST(PolySolver_Z, QuadricCubicAndQuarticRootsInTheirOrder)
{
    struct Quad {
        f64 c[3];
        s32 n;
        f64 roots[2];
    };
    const Quad quads[] = {
        {{2, -3, 1}, 2, {2, 1}},                // sqrt(D) - p first
        {{1, -2, 1}, 1, {1, 0}},                // D = 0
        {{1.0 - 1e-10, -2, 1}, 1, {1, 0}},      // D inside (-eps, eps): one root
        {{1, 0, 1}, 0, {0, 0}},
    };
    for (const Quad& q : quads) {
        f64 s[2] = {-7, -7};
        ASSERT_EQ(SolveQuadric(q.c, s), q.n);
        for (s32 i = 0; i < q.n; ++i) EXPECT_NEAR(s[i], q.roots[i], 1e-6);
    }

    // (x - 1)(x - 2)(x - 3): t cos(phi), -t cos(phi + pi/3), -t cos(phi - pi/3), each less A/3.
    const f64 cubic[4] = {-6, 11, -6, 1};
    f64 s[4];
    ASSERT_EQ(SolveCubic(cubic, s), 3);
    EXPECT_NEAR(s[0], 3.0, 1e-6);
    EXPECT_NEAR(s[1], 2.0, 1e-6);
    EXPECT_NEAR(s[2], 1.0, 1e-6);
    const f64 one[4] = {-8, 0, 0, 1};     // x^3 = 8
    ASSERT_EQ(SolveCubic(one, s), 1);
    EXPECT_NEAR(s[0], 2.0, 1e-5);

    const f64 quartic[5] = {24, -50, 35, -10, 1};   // roots 1, 2, 3, 4
    ASSERT_EQ(SolveQuartic(quartic, s), 4);
    std::vector<f64> got(s, s + 4);
    std::sort(got.begin(), got.end());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], i + 1.0, 1e-4);
    const f64 none[5] = {1, 0, 0, 0, 1};
    EXPECT_EQ(SolveQuartic(none, s), 0);
}

TEST(PolySolver_Z, TheTorusExchangesItsHitPairsEvenWithoutARoot)
{
    // A ray far above the ring: no root. The solver leaves its resolvent's roots in the first
    // three entries; the fourth, untouched, shows the exchange.
    s32 count = -1;
    f64 hits[4] = {1, 2, 3, 4};
    EXPECT_EQ(inttor(Vec3f(10.0f, 5.0f, 0.0f), Vec3f(1.0f, 0.0f, 0.0f), 1.0f, 0.2f, 0.2f, &count, hits), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(hits[2], 4.0);
    f64 again[4] = {1, 2, 3, 4};
    inttor(Vec3f(10.0f, 5.0f, 0.0f), Vec3f(1.0f, 0.0f, 0.0f), 1.0f, 0.2f, 0.2f, &count, again);
    EXPECT_EQ(again[0], hits[0]);
    EXPECT_EQ((f64)(f32)hits[1], hits[1]);   // every entry rounded to f32

    // Through the ring in its plane: in and out of each side.
    ASSERT_EQ(inttor(Vec3f(-5.0f, 0.0f, 0.0f), Vec3f(1.0f, 0.0f, 0.0f), 2.0f, 0.5f, 0.5f, &count, hits), 1);
    ASSERT_EQ(count, 4);
    std::vector<f64> got(hits, hits + 4);
    std::sort(got.begin(), got.end());
    const f64 want[4] = {2.5, 3.5, 6.5, 7.5};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3);
}

TEST(ObjectCollisionTools_Z, ResultsGoBackToWorldSpace)
{
    SceneTestEnv env;
    Node_ZHdl node = env.NewNode("Scaled");
    node->SetTranslation(Vec3f(1.0f, 2.0f, 3.0f));
    node->SetScale(Vec3f(2.0f, 2.0f, 2.0f));
    node->InitNode();

    ColLineResult_Z lines[2];
    for (ColLineResult_Z& r : lines) {
        r = EmptyLineResult();
        r.m_Point = Vec3f(1.0f, 0.0f, 0.0f);
        r.m_Normal = Vec3f(0.0f, 1.0f, 0.0f);
        r.m_Distance = 1.5f;
    }
    UpdateLocalCollisionLine(lines, 2, node);
    for (const ColLineResult_Z& r : lines) {
        ExpectVec(r.m_Point, 3.0f, 2.0f, 3.0f);
        ExpectVec(r.m_Normal, 0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(r.m_Distance, 3.0f, 1e-4f);
        EXPECT_EQ(r.m_pNode, (Node_Z*)node);
    }

    // Only the contacts added since the noted count.
    ColSphereResultArray_Z list;
    SphereVSSphere(Sphere_Z(Vec3f(1.5f, 0, 0), 1.0f), Sphere_Z(Vec3f(0, 0, 0), 1.0f), list, FLAGS);
    const s32 noted = list.GetSize();
    EXPECT_EQ(UpdateLocalCollisionSphereSA(list, noted, node), 0);
    SphereVSSphere(Sphere_Z(Vec3f(1.5f, 0, 0), 1.0f), Sphere_Z(Vec3f(0, 0, 0), 1.0f), list, FLAGS);
    EXPECT_EQ(UpdateLocalCollisionSphereSA(list, noted, node), 1);
    EXPECT_EQ(list[0].m_pNode, nullptr);
    EXPECT_EQ(list[1].m_pNode, (Node_Z*)node);
    ExpectVec(list[1].m_Point, 3.0f, 2.0f, 3.0f);
    EXPECT_NEAR(list[1].m_Distance, 1.0f, 1e-4f);

    // A list full before the object's tests: slot 127 alone, once rewritten.
    list.SetSize(0);
    for (int i = 0; i < 128; ++i)
        SphereVSSphere(Sphere_Z(Vec3f(1.5f, 0, 0), 1.0f), Sphere_Z(Vec3f(0, 0, 0), 1.0f), list, FLAGS);
    for (ColSphereResult_Z& c : list) c.m_pNode = node;
    EXPECT_EQ(UpdateLocalCollisionSphereSA(list, 128, node), 0);
    SphereVSSphere(Sphere_Z(Vec3f(1.5f, 0, 0), 1.0f), Sphere_Z(Vec3f(0, 0, 0), 1.0f), list, FLAGS);
    ASSERT_EQ(list[127].m_pNode, nullptr);
    EXPECT_EQ(UpdateLocalCollisionSphereSA(list, 128, node), 1);
    EXPECT_EQ(list[127].m_pNode, (Node_Z*)node);
    ExpectVec(list[127].m_Point, 3.0f, 2.0f, 3.0f);

    // Equal world distances keep the candidate met first.
    ColLineResult_Z world = EmptyLineResult();
    ColLineResult_Z local = EmptyLineResult();
    local.m_HasHit = 1;
    local.m_Distance = 1.0f;
    local.m_Point = Vec3f(0, 0, 0);
    local.m_Normal = Vec3f(0, 1, 0);
    local.m_CollisionFlag = 0x1;
    EXPECT_EQ(FoldLocalLineResult(local, node, nullptr, nullptr, world), 1);
    local.m_CollisionFlag = 0x2;
    EXPECT_EQ(FoldLocalLineResult(local, node, nullptr, nullptr, world), 0);
    EXPECT_EQ(world.m_CollisionFlag, 0x1u);
    EXPECT_NEAR(world.m_Distance, 2.0f, 1e-5f);
}
