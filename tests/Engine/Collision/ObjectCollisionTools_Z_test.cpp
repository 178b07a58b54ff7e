// The shape tests, the polynomial solvers and the conversions back to world space.
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PolySolver_Z.h"
#include "Support/SceneTestEnv.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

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

namespace {

// The reference for swept spheres against a capped cylinder: the exact distance from a point
// to the solid cylinder, marched along the sweep in f64 (each step the clearance left).
struct CylMarch {
    f64 B[3], a[3], h, R;
    explicit CylMarch(const Cylindre_Z& c)
        : B{c.m_Origin.x, c.m_Origin.y, c.m_Origin.z}, a{c.m_Direction.x, c.m_Direction.y, c.m_Direction.z},
          h(c.m_Length), R(c.m_Radius)
    {
    }
    f64 Distance(const f64 p[3]) const
    {
        const f64 v[3] = {p[0] - B[0], p[1] - B[1], p[2] - B[2]};
        const f64 k = v[0] * a[0] + v[1] * a[1] + v[2] * a[2];
        const f64 w[3] = {v[0] - a[0] * k, v[1] - a[1] * k, v[2] - a[2] * k};
        const f64 dr = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) - R;
        const f64 dk = std::max(-k, k - h);
        if (dr <= 0.0 && dk <= 0.0) return std::max(dr, dk);
        const f64 x = std::max(dr, 0.0), y = std::max(dk, 0.0);
        return std::sqrt(x * x + y * y);
    }
    // The first travel in [0, L] at which the sphere of radius r touches; false when none.
    // depth: how far the sweep's centre goes into the grown cylinder after that.
    bool First(const Capsule_Z& c, f64& t, f64& depth) const
    {
        const f64 o[3] = {c.m_Origin.x, c.m_Origin.y, c.m_Origin.z};
        const f64 d[3] = {c.m_Direction.x, c.m_Direction.y, c.m_Direction.z};
        auto at = [&](f64 s) {
            const f64 p[3] = {o[0] + d[0] * s, o[1] + d[1] * s, o[2] + d[2] * s};
            return Distance(p) - c.m_Radius;
        };
        t = 0.0;
        depth = 0.0;
        for (int i = 0; i < 100000 && t <= c.m_Length; ++i) {
            const f64 clear = at(t);
            if (clear < 1e-9) {
                for (f64 s = t; s < t + 2.0 * (c.m_Radius + R) && s <= c.m_Length; s += 1e-3) depth = std::max(depth, -at(s));
                return true;
            }
            t += clear;
        }
        return false;
    }
};

Cylindre_Z Cylinder(const Vec3f& base, const Vec3f& axis, f32 h, f32 R)
{
    Cylindre_Z c;
    c.m_Origin = base;
    c.m_Direction = axis * (1.0f / axis.GetNorm());
    c.m_Length = h;
    c.m_Radius = R;
    c.m_Unused = 0.0f;
    return c;
}

// The engine's test against the march along c: no pass-through, the contact within 1e-3.
// Grazing sweeps (the centre going less than 1e-4 into the grown cylinder) and contacts at
// the very ends of the sweep may go either way.
enum Verdict { SKIPPED, AGREES, PASSES_THROUGH, MISPLACED, FALSE_HIT };
Verdict AgainstTheMarch(const Capsule_Z& c, const Cylindre_Z& cyl, f64& want, f32& got)
{
    f64 depth = 0.0;
    const bool touches = CylMarch(cyl).First(c, want, depth);
    ColLineResult_Z r = EmptyLineResult();
    const u8 hit = MovingSphereVSCylindre(c, cyl, r, FLAGS);
    got = hit ? r.m_Distance : -1.0f;
    if (touches && (depth < 1e-4 || want < 1e-3 || want > c.m_Length - 1e-3)) return SKIPPED;
    if (!touches) return hit ? FALSE_HIT : AGREES;
    if (!hit) return PASSES_THROUGH;
    return std::fabs(r.m_Distance - want) <= 1e-3 ? AGREES : MISPLACED;
}

} // namespace

TEST(ObjectCollisionTools_Z, SweepsAgainstThinCylindersMeetTheRoundedRimWhereTheDistanceMarchDoes)
{
    // Thin cylinders against larger spheres: the rims' tori are spindle tori whose roots
    // crowd together.
    struct Case {
        const char* what;
        f32 R, r;
        Vec3f origin, to;
    };
    const Case cases[] = {
        {"down onto the top rim", 0.1f, 0.45f, {0.3f, 2.0f, 0.05f}, {0.3f, -1.0f, 0.05f}},
        {"across the top rim", 0.1f, 0.45f, {-2.0f, 1.3f, 0.1f}, {2.0f, 1.3f, 0.1f}},
        {"up into the base rim", 0.1f, 0.45f, {0.35f, -2.0f, -0.1f}, {0.35f, 1.0f, -0.1f}},
        {"slanting at the base rim", 0.1f, 0.45f, {-1.5f, -1.5f, 0.2f}, {0.5f, 0.2f, 0.0f}},
        {"near the axis from above", 0.05f, 0.45f, {0.02f, 3.0f, 0.01f}, {0.02f, 0.0f, 0.01f}},
        {"along the rim's plane", 0.05f, 0.3f, {-2.0f, 1.0f, 0.2f}, {2.0f, 1.0f, 0.2f}},
        {"a needle", 0.01f, 0.45f, {1.0f, 2.0f, 0.7f}, {-0.2f, 0.6f, -0.1f}},
        {"a needle from below", 0.02f, 0.3f, {0.1f, -1.0f, 0.2f}, {0.0f, 0.5f, 0.0f}},
    };
    const Cylindre_Z upright = Cylinder(Vec3f(0.0f, 0.0f, 0.0f), Vec3f(0.0f, 1.0f, 0.0f), 1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cylindre_Z cyl = upright;
        cyl.m_Radius = c.R;
        const Segment_Z s(c.origin, c.to);
        f64 want = 0.0;
        f32 got = 0.0f;
        EXPECT_EQ(AgainstTheMarch(Capsule_Z(s.m_Origin, s.m_Length, s.m_Direction, c.r), cyl, want, got), AGREES)
            << "march " << want << ", test " << got;
    }

    // Random sweeps (a fixed seed) at thin cylinders of any axis.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<f32> u(-1.0f, 1.0f);
    int verdicts[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const f32 R = i % 2 ? 0.1f : 0.03f, r = i % 3 ? 0.45f : 0.25f;
        Vec3f axis(u(rng), u(rng), u(rng));
        if (axis.GetNorm() < 0.1f) axis = Vec3f(0.0f, 1.0f, 0.0f);
        const Cylindre_Z cyl = Cylinder(Vec3f(u(rng), u(rng), u(rng)) * 0.2f, axis, 0.5f + u(rng) * 0.3f, R);
        const Vec3f from = Vec3f(u(rng), u(rng), u(rng)) * 2.5f;
        const Vec3f aim = cyl.m_Origin + cyl.m_Direction * (cyl.m_Length * 0.5f) + Vec3f(u(rng), u(rng), u(rng)) * 0.8f;
        const Segment_Z s(from, from + (aim - from) * 1.6f);
        const f64 p[3] = {from.x, from.y, from.z};
        if (CylMarch(cyl).Distance(p) - r < 1e-3) continue;    // starts touching
        f64 want = 0.0;
        f32 got = 0.0f;
        const Verdict v = AgainstTheMarch(Capsule_Z(s.m_Origin, s.m_Length, s.m_Direction, r), cyl, want, got);
        if (v != AGREES && v != SKIPPED && verdicts[v] < 3)
            ADD_FAILURE() << "sweep " << i << ": verdict " << int(v) << ", march " << want << ", test " << got;
        ++verdicts[v];
    }
    EXPECT_EQ(verdicts[PASSES_THROUGH], 0);
    EXPECT_EQ(verdicts[MISPLACED], 0);
    EXPECT_EQ(verdicts[FALSE_HIT], 0);
    EXPECT_GT(verdicts[AGREES], 3000);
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
    EXPECT_NEAR(rep.m_U, 0.2f, 1e-6f);          // the hit point's place in the grid
    EXPECT_NEAR(rep.m_V, 0.2f, 1e-6f);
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
