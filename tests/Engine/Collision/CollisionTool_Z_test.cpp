/*
 * Tests the primitive intersection routines against hand-worked answers: segments, resting spheres
 * and swept spheres (capsules) against triangles, quads, strips, walls, edges, vertices and
 * cylinders, then yes/no overlap tests against spheres and a transformed box. Each case starts
 * from Fresh(), a report filled with sentinel values. Check() asserts the hit result and, on a
 * hit, the distance, point and normal. On every call it also asserts that element, U, V and the
 * collision flag kept their sentinels, so a primitive that writes them fails. Case tables run in
 * loops, and SCOPED_TRACE names the failing case.
 */
#include "Collision/CollisionTool_Z.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {

// Fields no primitive test may touch keep these values.
constexpr s32 SENTINEL_ELEMENT = 777;
// Any value works as long as no primitive writes it; Check compares the flag against it exactly.
constexpr u64 SENTINEL_FLAG = 0x1234;

// Point, distance and normal start at -99, so a miss that still writes one of them shows up, as
// the normal checks after misses rely on.
CollisionReport_Z Fresh()
{
    CollisionReport_Z r;
    r.m_Point = Vec3f(-99.0f, -99.0f, -99.0f);
    r.m_Distance = -99.0f;
    r.m_Normal = Vec3f(-99.0f, -99.0f, -99.0f);
    r.m_Element = SENTINEL_ELEMENT;
    r.m_U = r.m_V = -7.0f;
    r.m_CollisionFlag = SENTINEL_FLAG;
    return r;
}

// Points carry w = 1; only the xyz part is compared.
Vec4f P(f32 x, f32 y, f32 z) { return Vec4f(x, y, z, 1.0f); }
const Vec3f X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
// Only the x component marks this value: Check skips the normal when w.normal.x equals -1234.
const Vec3f NO_CHECK(-1234.0f, 0.0f, 0.0f);    // the normal is not checked

// Lengths come from the fast inverse square root (a few parts in a million): tolerances
// grow with the values compared.
void Near(const Vec3f& v, const Vec3f& e, f32 eps = 1e-4f)
{
    // The tolerance grows with the expected value: for e = 1000 and eps = 1e-4 it is about 0.1,
    // and near zero it stays about 1e-4.
    EXPECT_NEAR(v.x, e.x, eps * (1.0f + std::fabs(e.x)));
    EXPECT_NEAR(v.y, e.y, eps * (1.0f + std::fabs(e.y)));
    EXPECT_NEAR(v.z, e.z, eps * (1.0f + std::fabs(e.z)));
}

// The expected answer of one test: miss, or hit with distance, point and normal.
struct Want {
    u8      hit;
    f32     distance = 0.0f;
    Vec3f   point = Vec3f(0.0f, 0.0f, 0.0f);
    Vec3f   normal = NO_CHECK;
};
// With hit 0, Check returns before reading distance, point or normal, so their defaults never
// matter for a miss.
const Want MISS{0};

void Check(u8 got, const CollisionReport_Z& r, const Want& w)
{
    // The sentinel checks come before the hit check so they also run on misses and on hits.
    EXPECT_EQ(r.m_Element, SENTINEL_ELEMENT);
    EXPECT_EQ(r.m_U, -7.0f);
    EXPECT_EQ(r.m_V, -7.0f);
    EXPECT_EQ(r.m_CollisionFlag, SENTINEL_FLAG);
    // ASSERT stops this helper when the hit result differs, so a wrong miss or hit reports once
    // rather than with follow-on distance failures.
    ASSERT_EQ(got, w.hit);
    if (!got) return;
    EXPECT_NEAR(r.m_Distance, w.distance, 1e-4f * (1.0f + std::fabs(w.distance)));
    Near(r.m_Point, w.point);
    if (w.normal.x != NO_CHECK.x) Near(r.m_Normal, w.normal);
}

// The up-facing triangle (0,0,0) (0,0,4) (4,0,0): inside where x >= 0, z >= 0, x + z <= 4.
const Vec4f TA = P(0, 0, 0), TB = P(0, 0, 4), TC = P(4, 0, 0);

Segment_Z Seg(const Vec3f& o, const Vec3f& d, f32 length) { return Segment_Z(o, d, length); }
// Capsule_Z takes the length before the direction and Segment_Z takes it after; both helpers take
// (origin, direction, length) so the tables read alike.
Capsule_Z Cap(const Vec3f& o, const Vec3f& d, f32 length, f32 r) { return Capsule_Z(o, length, d, r); }

} // namespace

// ---------------------------------------------------------------- segment tests

TEST(CollisionTool_Z, SegmentVsTriIsOneSidedAndKeepsItsEdgesWithinTheTolerance)
{
    struct Case { const char* name; Segment_Z seg; Want want; };
    // The distance is inclusive at the far end: a length of exactly 5 from y = 5 still hits. A
    // start on the plane, or behind it, misses because the face counts only from its front.
    const Case cases[] = {
        {"down through the middle", Seg(Vec3f(1, 5, 1), -Y, 10), {1, 5, Vec3f(1, 0, 1), Y}},
        {"length ends exactly on the face", Seg(Vec3f(1, 5, 1), -Y, 5), {1, 5, Vec3f(1, 0, 1), Y}},
        {"too short", Seg(Vec3f(1, 5, 1), -Y, 4.9f), MISS},
        {"starts on the plane", Seg(Vec3f(1, 0, 1), -Y, 10), MISS},
        {"starts behind and crosses it", Seg(Vec3f(1, -1, 1), Y, 10), MISS},
        {"away from the face", Seg(Vec3f(1, 5, 1), Y, 10), MISS},
        {"parallel", Seg(Vec3f(-1, 1, 1), X, 10), MISS},
        {"no length", Seg(Vec3f(1, 5, 1), Vec3f(0, 0, 0), 0), MISS},
        {"outside", Seg(Vec3f(3, 5, 3), -Y, 10), MISS},
        {"exactly on edge AB", Seg(Vec3f(0, 5, 2), -Y, 10), {1, 5, Vec3f(0, 0, 2), Y}},
        // Edge value -4 * 2e-5 = -8e-5 is above -1e-4; -4 * 3e-5 is below.
        {"just outside AB, within the tolerance", Seg(Vec3f(-2e-5f, 5, 2), -Y, 10), {1, 5, Vec3f(-2e-5f, 0, 2), Y}},
        {"just outside AB, beyond the tolerance", Seg(Vec3f(-3e-5f, 5, 2), -Y, 10), MISS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(SegmentVsTri(c.seg, TA, TB, TC, r), r, c.want);
    }
    CollisionReport_Z r = Fresh();
    // Repeating TA gives a triangle of zero area, which never hits.
    EXPECT_EQ(SegmentVsTri(Seg(Vec3f(0, 5, 0), -Y, 10), TA, TA, TC, r), 0);   // degenerate
}

TEST(CollisionTool_Z, SegmentVsTriAndNormalWritesTheNormalOnlyWithAHit)
{
    const Vec4f up = P(0, 1, 0);
    CollisionReport_Z r = Fresh();
    // A miss must leave the report's normal at its -99 sentinel.
    EXPECT_EQ(SegmentVsTriAndNormal(Seg(Vec3f(3, 5, 3), -Y, 10), TA, TB, TC, up, r), 0);
    Near(r.m_Normal, Vec3f(-99, -99, -99));
    Check(SegmentVsTriAndNormal(Seg(Vec3f(1, 5, 1), -Y, 10), TA, TB, TC, up, r), r, {1, 5, Vec3f(1, 0, 1), Y});
}

TEST(CollisionTool_Z, SegmentVsQuadTestsItsFourEdges)
{
    // The corners run a, b, c, d around the square x, z in [0, 4]; the misses step past edge CD at
    // x = 4.5 and edge DA at z = -0.5.
    const Vec3f a(0, 0, 0), b(0, 0, 4), c(4, 0, 4), d(4, 0, 0);
    struct Case { const char* name; Segment_Z seg; Want want; };
    const Case cases[] = {
        {"the half beyond the diagonal", Seg(Vec3f(3, 5, 3), -Y, 10), {1, 5, Vec3f(3, 0, 3), Y}},
        {"past CD", Seg(Vec3f(4.5f, 5, 2), -Y, 10), MISS},
        {"past DA", Seg(Vec3f(2, 5, -0.5f), -Y, 10), MISS},
        {"from below", Seg(Vec3f(3, -5, 3), Y, 10), MISS},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CollisionReport_Z r = Fresh();
        Check(SegmentVsQuad(cs.seg, a, b, c, d, r), r, cs.want);
    }
}

TEST(CollisionTool_Z, SegmentVsStripFacesOneSideAndKeepsTheNearestOrTheEarlierHit)
{
    // Two triangles sharing the diagonal (0,0,4)-(4,0,0).
    const Vec3f flat[] = {Vec3f(0, 0, 0), Vec3f(0, 0, 4), Vec3f(4, 0, 0), Vec3f(4, 0, 4)};
    // With 4 indices and 2 triangles, the strip triangles are (0,1,2) and (1,2,3); the second has
    // its winding reversed by the strip.
    s16 idx[] = {0, 1, 2, 3};
    struct Case { const char* name; char parity; Segment_Z seg; Want want; };
    // Parity 1 reverses which side of every strip triangle faces forward, so the same square
    // answers from below with normal -Y.
    const Case cases[] = {
        {"first triangle", 0, Seg(Vec3f(1, 5, 1), -Y, 10), {1, 5, Vec3f(1, 0, 1), Y}},
        {"second triangle, its corners exchanged", 0, Seg(Vec3f(3, 5, 3), -Y, 10), {1, 5, Vec3f(3, 0, 3), Y}},
        {"other parity faces down", 1, Seg(Vec3f(3, 5, 3), -Y, 10), MISS},
        {"other parity from below", 1, Seg(Vec3f(1, -5, 1), Y, 10), {1, 5, Vec3f(1, 0, 1), -Y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(SegmentVsStrip(c.seg, flat, idx, 2, c.parity, r), r, c.want);
    }

    // A strip folded along its shared edge, the first triangle in the plane y = 0 (normal +y),
    // the second in the plane x = 0 (normal +x). A segment at 45 degrees crosses both where
    // they meet, at the same distance in the same float steps: the first triangle stays.
    const Vec3f folded[] = {Vec3f(4, 0, 2), Vec3f(0, 0, 0), Vec3f(0, 0, 4), Vec3f(0, 4, 2)};
    const f32 k = 0.70710677f;
    // From (5, 5, 2) at 45 degrees, the segment reaches x = 0 and y = 0 together at (0, 0, 2),
    // after 5 * sqrt(2), about 7.07, where both triangles meet.
    const Segment_Z across(Vec3f(5, 5, 2), Vec3f(-k, -k, 0), 20);
    CollisionReport_Z first = Fresh(), second = Fresh();
    ASSERT_EQ(SegmentVsTri(across, P(4, 0, 2), P(0, 0, 0), P(0, 0, 4), first), 1);
    ASSERT_EQ(SegmentVsTri(across, P(0, 0, 0), P(0, 4, 2), P(0, 0, 4), second), 1);
    // The tie only means something if both triangles give bit-identical distances; the asserts
    // check that before the strip is tried.
    ASSERT_EQ(first.m_Distance, second.m_Distance);
    Near(second.m_Normal, X);
    CollisionReport_Z r = Fresh();
    ASSERT_EQ(SegmentVsStrip(across, folded, idx, 2, 0, r), 1);
    // The normal is +Y, the first triangle's, so a later triangle at an equal distance does not
    // replace the kept hit.
    Near(r.m_Normal, Y);
    EXPECT_EQ(r.m_Distance, first.m_Distance);

    // A third triangle folded back over the first, 1.5 above it at (2, 1): the nearer hit
    // of a later triangle replaces the first's.
    const Vec3f over[] = {Vec3f(0, 0, 0), Vec3f(0, 0, 4), Vec3f(4, 0, 0), Vec3f(0, 2, 0), Vec3f(4, 2, 4)};
    s16 idx3[] = {0, 1, 2, 3, 4};
    r = Fresh();
    // The third strip triangle (4,0,0) (0,2,0) (4,2,4) lies in the plane x + 2y - z = 4. At x = 2,
    // z = 1 that gives y = 1.5, so a drop from y = 5 hits after 3.5 with normal (1, 2, -1) /
    // sqrt(6).
    const f32 s6 = 1.0f / std::sqrt(6.0f);
    Check(SegmentVsStrip(Seg(Vec3f(2, 5, 1), -Y, 10), over, idx3, 3, 0, r), r,
          {1, 3.5f, Vec3f(2, 1.5f, 1), Vec3f(s6, 2 * s6, -s6)});
}

TEST(CollisionTool_Z, SegmentVsInfinySegIsATwoSidedWallAboveTheEdge)
{
    // The wall on (0,0,0)-(4,0,0) rising along +y; its unnormalised normal is (0, 0, 4).
    const Vec3f a(0, 0, 0), b(4, 0, 0);
    struct Case { const char* name; Segment_Z seg; Want want; };
    const Case cases[] = {
        {"from the front", Seg(Vec3f(2, 3, 5), -Z, 10), {1, 5, Vec3f(2, 3, 0), Z}},
        {"from behind: the normal faces the origin", Seg(Vec3f(2, 3, -5), Z, 10), {1, 5, Vec3f(2, 3, 0), -Z}},
        {"far up: the wall has no top", Seg(Vec3f(2, 1000, 5), -Z, 10), {1, 5, Vec3f(2, 1000, 0), Z}},
        {"below the edge", Seg(Vec3f(2, -1, 5), -Z, 10), MISS},
        {"beyond A", Seg(Vec3f(-1, 3, 5), -Z, 10), MISS},
        {"beyond B", Seg(Vec3f(5, 3, 5), -Z, 10), MISS},
        {"too short", Seg(Vec3f(2, 3, 5), -Z, 4), MISS},
        {"parallel", Seg(Vec3f(-2, 3, 1), X, 10), MISS},
        {"lying in the wall", Seg(Vec3f(-2, 3, 0), X, 10), MISS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(SegmentVsInfinySeg(c.seg, a, b, r), r, c.want);
    }
}

TEST(CollisionTool_Z, SegmentVsCylindreTakesCapsStrictlyInsideAndTheSideElse)
{
    // Axis +Y from the origin, length 4, radius 1: caps at y = 0 and y = 4.
    Cylindre_Z cyl;
    cyl.m_Origin = Vec3f(0, 0, 0);
    cyl.m_Length = 4;
    cyl.m_Direction = Y;
    cyl.m_Unused = 0;
    cyl.m_Radius = 1;
    struct Case { const char* name; Segment_Z seg; Want want; };
    const Case cases[] = {
        {"top cap from above", Seg(Vec3f(0.5f, 10, 0), -Y, 20), {1, 6, Vec3f(0.5f, 4, 0), Y}},
        {"base cap from below", Seg(Vec3f(0.5f, -3, 0), Y, 10), {1, 3, Vec3f(0.5f, 0, 0), -Y}},
        // On the rim the cap does not take it; the side cannot answer a segment along the axis.
        {"down exactly on the rim", Seg(Vec3f(1, 10, 0), -Y, 20), MISS},
        {"side", Seg(Vec3f(-5, 2, 0), X, 10), {1, 4, Vec3f(-1, 2, 0), -X}},
        {"side, off the axis", Seg(Vec3f(-5, 2, 0.6f), X, 10), {1, 4.2f, Vec3f(-0.8f, 2, 0.6f), Vec3f(-0.8f, 0, 0.6f)}},
        {"beside it", Seg(Vec3f(-5, 2, 1.5f), X, 10), MISS},
        {"above the top", Seg(Vec3f(-5, 5, 0), X, 10), MISS},
        {"starts inside", Seg(Vec3f(0, 2, 0), X, 10), MISS},
        {"too short for the side", Seg(Vec3f(-5, 2, 0), X, 3.9f), MISS},
        {"no length", Seg(Vec3f(-5, 2, 0), Vec3f(0, 0, 0), 0), MISS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(SegmentVsCylindre(c.seg, cyl, r), r, c.want);
    }
    // A slanted segment crossing the top plane outside the rim falls through to the side.
    const f32 k = 0.70710677f;
    // Going down at 45 degrees, the segment reaches y = 4 one unit later at x = 1.5, outside the
    // radius. It meets the side x = 1 after falling 1.5, at y = 3.5.
    const Segment_Z slanted(Vec3f(2.5f, 5.0f, 0), Vec3f(-k, -k, 0), 10);   // top plane at x = 1.5
    CollisionReport_Z r = Fresh();
    ASSERT_EQ(SegmentVsCylindre(slanted, cyl, r), 1);
    // The looser 1e-3 tolerance covers the longer chain of float steps in the slanted case.
    Near(r.m_Point, Vec3f(1, 3.5f, 0), 1e-3f);
    Near(r.m_Normal, X, 1e-3f);
}

// ---------------------------------------------------------------- sphere tests

TEST(CollisionTool_Z, SphereVsTriHandsAFailedEdgeToItsClosestPoint)
{
    // A larger copy of the triangle: (0,0,0) (0,0,40) (40,0,0).
    const Vec4f a = P(0, 0, 0), b = P(0, 0, 40), c = P(40, 0, 0);
    struct Case { const char* name; Sphere_Z sphere; Want want; };
    const Case cases[] = {
        {"above the face", Sphere_Z(Vec3f(5, 0.5f, 5), 1), {1, 0.5f, Vec3f(5, 0, 5), Y}},
        {"too far above", Sphere_Z(Vec3f(5, 1.5f, 5), 1), MISS},
        {"centre on the plane", Sphere_Z(Vec3f(5, 0, 5), 1), MISS},
        {"behind", Sphere_Z(Vec3f(5, -0.5f, 5), 1), MISS},
        // Across AB, 3 out and 4 up: 5 from the inside of the edge, the face normal kept.
        {"inside the edge at exactly r", Sphere_Z(Vec3f(-3, 4, 20), 5), {1, 5, Vec3f(0, 0, 20), Y}},
        {"inside the edge beyond r", Sphere_Z(Vec3f(-3, 4, 20), 4.99f), MISS},
        // Beyond A: (-2, 3, -6) is 7 from the end point, which needs strictly less.
        {"end point at exactly r", Sphere_Z(Vec3f(-2, 3, -6), 7), MISS},
        {"end point inside r", Sphere_Z(Vec3f(-2, 3, -6), 7.01f), {1, 7, Vec3f(0, 0, 0), Y}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CollisionReport_Z r = Fresh();
        Check(SphereVsTri(cs.sphere, a, b, c, r), r, cs.want);
        r = Fresh();
        // The variant that takes the face normal as a parameter must give the same answers for
        // every case.
        Check(SphereVsTriAndNormal(cs.sphere, a, b, c, P(0, 1, 0), r), r, cs.want);
    }
    CollisionReport_Z r = Fresh();
    // Repeating a gives a triangle of zero area, which never hits.
    EXPECT_EQ(SphereVsTri(Sphere_Z(Vec3f(0, 0.5f, 0), 1), a, a, c, r), 0);   // degenerate
}

TEST(CollisionTool_Z, SphereVsQuadAndSphereVsLineAndHalfLine)
{
    const Vec4f a = P(0, 0, 0), b = P(0, 0, 4), c = P(4, 0, 4), d = P(4, 0, 0);
    struct Case { const char* name; Sphere_Z sphere; Want want; };
    const Case quad[] = {
        {"above the far half", Sphere_Z(Vec3f(3, 0.5f, 3), 1), {1, 0.5f, Vec3f(3, 0, 3), Y}},
        {"across CD, near", Sphere_Z(Vec3f(4.5f, 0.5f, 2), 1), {1, 0.70710677f, Vec3f(4, 0, 2), Y}},
        {"across CD, far", Sphere_Z(Vec3f(5, 0.5f, 2), 1), MISS},
    };
    for (const Case& cs : quad) {
        SCOPED_TRACE(cs.name);
        CollisionReport_Z r = Fresh();
        Check(SphereVsQuad(cs.sphere, a, b, c, d, r), r, cs.want);
    }

    // The edge (0,0,0)-(4,0,0) and the ray up from the origin; neither writes a normal.
    const Case line[] = {
        {"inside the edge at exactly r", Sphere_Z(Vec3f(2, 1, 0), 1), {1, 1, Vec3f(2, 0, 0)}},
        {"beyond B inside r", Sphere_Z(Vec3f(4.5f, 0, 0), 1), {1, 0.5f, Vec3f(4, 0, 0)}},
        {"beyond A at exactly r", Sphere_Z(Vec3f(-1, 0, 0), 1), MISS},
        {"too far", Sphere_Z(Vec3f(2, 1.5f, 0), 1), MISS},
    };
    for (const Case& cs : line) {
        SCOPED_TRACE(cs.name);
        CollisionReport_Z r = Fresh();
        Check(SphereVsLine(cs.sphere, P(0, 0, 0), P(4, 0, 0), r), r, cs.want);
        // The line test must not touch the normal, hit or miss.
        Near(r.m_Normal, Vec3f(-99, -99, -99));
    }
    // An edge of no length is its point, reached strictly inside the radius.
    CollisionReport_Z r = Fresh();
    Check(SphereVsLine(Sphere_Z(Vec3f(0.5f, 0, 0), 1), P(0, 0, 0), P(0, 0, 0), r), r, {1, 0.5f, Vec3f(0, 0, 0)});
    r = Fresh();
    EXPECT_EQ(SphereVsLine(Sphere_Z(Vec3f(1, 0, 0), 1), P(0, 0, 0), P(0, 0, 0), r), 0);

    // The length of 1 does not bound the half line: a centre at y = 100 still finds the line, and
    // below the origin only the origin itself counts, strictly inside r.
    const Segment_Z ray(Vec3f(0, 0, 0), Y, 1);
    const Case half[] = {
        {"far up the ray", Sphere_Z(Vec3f(0.5f, 100, 0), 1), {1, 0.5f, Vec3f(0, 100, 0)}},
        {"below its origin", Sphere_Z(Vec3f(0, -0.5f, 0), 1), {1, 0.5f, Vec3f(0, 0, 0)}},
        {"below its origin at r", Sphere_Z(Vec3f(0, -1, 0), 1), MISS},
    };
    for (const Case& cs : half) {
        SCOPED_TRACE(cs.name);
        r = Fresh();
        Check(SphereVsHalfLine(cs.sphere, ray, r), r, cs.want);
    }
}

TEST(CollisionTool_Z, SphereVsEdgeLooksFromTheCentresSideAndHandsItsBordersOn)
{
    struct Case { const char* name; Sphere_Z sphere; Want want; bool flipped; };
    const f32 s = 0.70710677f;
    // The wall rises along +y over the edge (0,0,0)-(4,0,0). A centre behind it, or exactly on it
    // at distance 0, is taken from the far side: a and b come back exchanged and the normal is -Z.
    const Case cases[] = {
        {"in front", Sphere_Z(Vec3f(2, 1, 0.5f), 1), {1, 0.5f, Vec3f(2, 1, 0), Z}, false},
        {"behind", Sphere_Z(Vec3f(2, 1, -0.5f), 1), {1, 0.5f, Vec3f(2, 1, 0), -Z}, true},
        {"centre on the wall: the far side", Sphere_Z(Vec3f(2, 1, 0), 1), {1, 0, Vec3f(2, 1, 0), -Z}, true},
        {"too far", Sphere_Z(Vec3f(2, 1, 1.5f), 1), MISS, false},
        {"below the edge: the edge line", Sphere_Z(Vec3f(2, -0.5f, 0.5f), 1), {1, s, Vec3f(2, 0, 0), Z}, false},
        {"beyond A: the line up from A", Sphere_Z(Vec3f(-0.5f, 2, 0.5f), 1), {1, s, Vec3f(0, 2, 0), Z}, false},
        {"beyond B: the line up from B", Sphere_Z(Vec3f(4.5f, 2, 0.5f), 1), {1, s, Vec3f(4, 2, 0), Z}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec4f a = P(0, 0, 0), b = P(4, 0, 0);
        CollisionReport_Z r = Fresh();
        Check(SphereVsEdge(c.sphere, a, b, r), r, c.want);
        // a and b are passed by reference; the flipped cases expect them exchanged after the call.
        Near(Vec3f(a), c.flipped ? Vec3f(4, 0, 0) : Vec3f(0, 0, 0));
        Near(Vec3f(b), c.flipped ? Vec3f(0, 0, 0) : Vec3f(4, 0, 0));
    }
    // An edge along +y spans no wall above itself, so no sphere hits it.
    Vec4f a = P(0, 0, 0), b = P(0, 4, 0);   // vertical: no wall
    CollisionReport_Z r = Fresh();
    EXPECT_EQ(SphereVsEdge(Sphere_Z(Vec3f(0, 2, 0.5f), 1), a, b, r), 0);
}

TEST(CollisionTool_Z, SphereVsCylindreCapsRimAndSide)
{
    Cylindre_Z cyl;
    cyl.m_Origin = Vec3f(0, 0, 0);
    cyl.m_Length = 4;
    cyl.m_Direction = Y;
    cyl.m_Unused = 0;
    cyl.m_Radius = 1;
    const f32 r20 = std::sqrt(20.0f);
    struct Case { const char* name; Sphere_Z sphere; Want want; };
    const Case cases[] = {
        {"side", Sphere_Z(Vec3f(2, 2, 0), 1.5f), {1, 1, Vec3f(1, 2, 0), X}},
        {"side, too far", Sphere_Z(Vec3f(3, 2, 0), 1.5f), MISS},
        {"on the axis above the top: the top centre", Sphere_Z(Vec3f(0, 5, 0), 2), {1, 1, Vec3f(0, 4, 0), Y}},
        {"above beyond the rim: clamped", Sphere_Z(Vec3f(3, 8, 0), 5), {1, r20, Vec3f(1, 4, 0), Vec3f(2, 4, 0) * (1 / r20)}},
        {"above, too far", Sphere_Z(Vec3f(0, 6.01f, 0), 2), MISS},
        {"below the base", Sphere_Z(Vec3f(0.5f, -1, 0), 1.5f), {1, 1, Vec3f(0.5f, 0, 0), -Y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(SphereVsCylindre(c.sphere, cyl, r), r, c.want);
    }
    // A centre on the axis inside gets a finite unit normal across the axis.
    CollisionReport_Z r = Fresh();
    // With the centre on the axis, the distance is 0 minus the cylinder radius, hence -1. The
    // direction across the axis is chosen so the normal is still a unit vector.
    ASSERT_EQ(SphereVsCylindre(Sphere_Z(Vec3f(0, 2, 0), 0.5f), cyl, r), 1);
    EXPECT_NEAR(r.m_Normal.GetNorm(), 1.0f, 1e-4f);
    EXPECT_NEAR(r.m_Normal * Y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.m_Distance, -1.0f, 1e-4f);
}

// ---------------------------------------------------------------- moving-sphere tests

TEST(CollisionTool_Z, MovingSphereVSTriStopsTheCentreRAboveTheFace)
{
    struct Case { const char* name; Capsule_Z cap; Want want; };
    const Case cases[] = {
        {"falling onto it", Cap(Vec3f(1, 5, 1), -Y, 10, 1), {1, 4, Vec3f(1, 1, 1), Y}},
        {"too short", Cap(Vec3f(1, 5, 1), -Y, 3.9f, 1), MISS},
        {"already touching", Cap(Vec3f(1, 0.5f, 1), -Y, 10, 1), {1, 0, Vec3f(1, 0.5f, 1), Y}},
        {"touching, moving parallel", Cap(Vec3f(1, 0.5f, 1), X, 10, 1), MISS},
        {"touching, moving away", Cap(Vec3f(1, 0.5f, 1), Y, 10, 1), MISS},
        {"starting behind", Cap(Vec3f(1, -0.5f, 1), Y, 10, 1), MISS},
        {"contact centre past an edge", Cap(Vec3f(-0.5f, 5, 1), -Y, 10, 1), MISS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(MovingSphereVSTri(c.cap, TA, TB, TC, r), r, c.want);
        r = Fresh();
        Check(MovingSphereVSTriAndNormal(c.cap, TA, TB, TC, P(0, 1, 0), r), r, c.want);
        r = Fresh();
        // (2, 0, 2) lies on the edge from TB to TC, so this quad covers exactly the triangle and
        // must agree case by case.
        Check(MovingSphereVSQuad(c.cap, TA, TB, P(2, 0, 2), TC, r), r, c.want);
    }
}

TEST(CollisionTool_Z, MovingSphereVSFaceInfinyUpFlipsToTheStartSide)
{
    struct Case { const char* name; Capsule_Z cap; Want want; bool flipped; };
    const Case cases[] = {
        {"from the front", Cap(Vec3f(2, 1, 5), -Z, 10, 1), {1, 4, Vec3f(2, 1, 1), Z}, false},
        {"from behind", Cap(Vec3f(2, 1, -5), Z, 10, 1), {1, 4, Vec3f(2, 1, -1), -Z}, true},
        // Unlike a face, a parallel sweep already touching the wall hits it.
        {"touching, moving parallel", Cap(Vec3f(2, 1, 0.5f), X, 10, 1), {1, 0, Vec3f(2, 1, 0.5f), Z}, false},
        {"parallel, not touching", Cap(Vec3f(2, 1, 2), X, 10, 1), MISS, false},
        {"moving away", Cap(Vec3f(2, 1, -5), -Z, 10, 1), MISS, true},
        {"below the edge", Cap(Vec3f(2, -3, 5), -Z, 10, 1), MISS, false},
        {"beyond B", Cap(Vec3f(6, 1, 5), -Z, 10, 1), MISS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec4f a = P(0, 0, 0), b = P(4, 0, 0);
        CollisionReport_Z r = Fresh();
        Check(MovingSphereVSFaceInfinyUp(c.cap, a, b, P(0, 1, 0), r), r, c.want);
        Near(Vec3f(a), c.flipped ? Vec3f(4, 0, 0) : Vec3f(0, 0, 0));
    }
}

TEST(CollisionTool_Z, MovingSphereVSEdgeSweepsTheCylinderAroundTheEdge)
{
    struct Case { const char* name; Capsule_Z cap; Want want; };
    const Case cases[] = {
        {"falling onto it", Cap(Vec3f(2, 5, 0), -Y, 10, 1), {1, 4, Vec3f(2, 1, 0), Y}},
        {"falling beside it", Cap(Vec3f(2, 5, 0.6f), -Y, 10, 1), {1, 4.2f, Vec3f(2, 0.8f, 0.6f), Vec3f(0, 0.8f, 0.6f)}},
        {"passing too far", Cap(Vec3f(2, 5, 1.5f), -Y, 10, 1), MISS},
        {"falling past B", Cap(Vec3f(6, 5, 0), -Y, 10, 1), MISS},
        {"too short", Cap(Vec3f(2, 5, 0), -Y, 3.9f, 1), MISS},
        {"starting within r between the ends", Cap(Vec3f(2, 0.5f, 0), Z, 10, 1), {1, 0, Vec3f(2, 0.5f, 0), Y}},
        {"starting within r beyond an end", Cap(Vec3f(5, 0.5f, 0), Z, 10, 1), MISS},
        {"starting within r, moving away", Cap(Vec3f(2, 0.5f, 0), Y, 10, 1), MISS},
        {"along the edge, outside r", Cap(Vec3f(-5, 2, 0), X, 10, 1), MISS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(MovingSphereVSEdge(c.cap, P(0, 0, 0), P(4, 0, 0), r), r, c.want);
    }
    // An edge of no length answers as its point.
    CollisionReport_Z r = Fresh();
    // The zero-length edge acts as a point: a fall from y = 5 stops with the centre at y = 1.
    Check(MovingSphereVSEdge(Cap(Vec3f(0, 5, 0), -Y, 10, 1), P(0, 0, 0), P(0, 0, 0), r), r, {1, 4, Vec3f(0, 1, 0), Y});

    // The vertical line rising from (0,0,0) has no upper end.
    const Segment_Z up(Vec3f(0, 0, 0), Y, 1);
    const Case rising[] = {
        {"towards it", Cap(Vec3f(-5, 3, 0), X, 10, 1), {1, 4, Vec3f(-1, 3, 0), -X}},
        {"far up", Cap(Vec3f(-5, 1000, 0), X, 10, 1), {1, 4, Vec3f(-1, 1000, 0), -X}},
        {"below its origin", Cap(Vec3f(-5, -3, 0), X, 10, 1), MISS},
    };
    for (const Case& c : rising) {
        SCOPED_TRACE(c.name);
        r = Fresh();
        Check(MovingSphereVSEdgeInfinyUp(c.cap, up, r), r, c.want);
    }
}

TEST(CollisionTool_Z, MovingSphereVSVertexFromOutsideAndInside)
{
    struct Case { const char* name; Capsule_Z cap; Want want; };
    const Case cases[] = {
        {"head on", Cap(Vec3f(-5, 0, 0), X, 10, 1), {1, 4, Vec3f(-1, 0, 0), -X}},
        {"off centre", Cap(Vec3f(-5, 0.6f, 0), X, 10, 1), {1, 4.2f, Vec3f(-0.8f, 0.6f, 0), Vec3f(-0.8f, 0.6f, 0)}},
        {"already inside", Cap(Vec3f(0.5f, 0, 0), -X, 10, 1), {1, 0, Vec3f(0.5f, 0, 0), X}},
        {"moving away", Cap(Vec3f(1.5f, 0, 0), X, 10, 1), MISS},
        {"passing too far", Cap(Vec3f(-5, 1.5f, 0), X, 10, 1), MISS},
        {"too short", Cap(Vec3f(-5, 0, 0), X, 3.9f, 1), MISS},
        // A centre on the vertex: a finite normal, back along the sweep.
        {"centre on the vertex", Cap(Vec3f(0, 0, 0), X, 10, 1), {1, 0, Vec3f(0, 0, 0), -X}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionReport_Z r = Fresh();
        Check(MovingSphereVSVertex(c.cap, P(0, 0, 0), r), r, c.want);
    }
}

// ---------------------------------------------------------------- overlap tests

TEST(CollisionTool_Z, SegmentAndCapsuleOverlapTests)
{
    const Sphere_Z unit(Vec3f(0, 0, 0), 1);
    struct Case { const char* name; Segment_Z seg; u8 want; };
    const Case cases[] = {
        {"through", Seg(Vec3f(-5, 0, 0), X, 10), 1},
        {"passing at exactly r", Seg(Vec3f(-5, 1, 0), X, 10), 1},
        {"passing beyond r", Seg(Vec3f(-5, 1.5f, 0), X, 10), 0},
        {"ending before", Seg(Vec3f(-5, 0, 0), X, 3), 0},
        {"ending inside", Seg(Vec3f(-5, 0, 0), X, 4.5f), 1},
        {"starting past it", Seg(Vec3f(2, 0, 0), X, 10), 0},
        {"starting inside, going away", Seg(Vec3f(0.5f, 0, 0), X, 10), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentVsSphere(c.seg, unit), c.want);
        // The capsule adds its radius.
        const Capsule_Z cap(c.seg.m_Origin, c.seg.m_Length, c.seg.m_Direction, 0.5f);
        EXPECT_EQ(SphereVsCapsule(Sphere_Z(unit.m_Center, 0.5f), cap), c.want);
    }
    // At height 1.4 the gap is under 1 + 0.5 = 1.5 and they overlap; at 1.6 they do not.
    EXPECT_EQ(SphereVsCapsule(unit, Capsule_Z(Vec3f(-5, 1.4f, 0), 10, X, 0.5f)), 1);
    EXPECT_EQ(SphereVsCapsule(unit, Capsule_Z(Vec3f(-5, 1.6f, 0), 10, X, 0.5f)), 0);

    // The horizontal tests ignore y: the sphere is an unbounded vertical cylinder.
    const f32 k = 0.70710677f;
    const Case flat[] = {
        {"far above, across", Seg(Vec3f(-5, 100, 0), X, 10), 1},
        {"vertical, inside", Seg(Vec3f(0.5f, -50, 0), Y, 100), 1},
        {"vertical, outside", Seg(Vec3f(2, -50, 0), Y, 100), 0},
        {"slanted across the axis", Seg(Vec3f(-3, 3, 0), Vec3f(k, -k, 0), 10), 1},
        {"slanted, ending before", Seg(Vec3f(-3, 3, 0), Vec3f(k, -k, 0), 2), 0},
        {"slanted, passing beside", Seg(Vec3f(-3, 3, 1.5f), Vec3f(k, -k, 0), 10), 0},
    };
    for (const Case& c : flat) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CylinderSphereVsSegment(unit, c.seg), c.want);
        const Capsule_Z cap(c.seg.m_Origin, c.seg.m_Length, c.seg.m_Direction, 0.5f);
        EXPECT_EQ(CylinderSphereVsCapsule(Sphere_Z(unit.m_Center, 0.5f), cap), c.want);
    }
}

TEST(CollisionTool_Z, InverseBoxTestsWorkInBoxSpace)
{
    // Row vectors: x' = 0.25 z, y' = y, z' = x: the box is |x| <= 1, |y| <= 1, |z| <= 4.
    Box_Z box;
    // Only the four entries below differ from the identity. m_Factor holds 0.25 on x, matching the
    // scale in that row.
    box.m_Mat.SetIdentity();
    box.m_Mat.m[0][0] = 0.0f;
    box.m_Mat.m[0][2] = 1.0f;
    box.m_Mat.m[2][2] = 0.0f;
    box.m_Mat.m[2][0] = 0.25f;
    box.m_Factor = Vec3f(0.25f, 1.0f, 1.0f);
    box.m_Unused = 0;
    struct SphereCase { const char* name; Sphere_Z sphere; u8 want; };
    const SphereCase spheres[] = {
        {"inside along z", Sphere_Z(Vec3f(0, 0, 3.5f), 0.1f), 1},
        {"outside along x", Sphere_Z(Vec3f(3.5f, 0, 0), 0.1f), 0},
        {"touching the far z face", Sphere_Z(Vec3f(0, 0, 5), 1), 1},
        {"past the far z face", Sphere_Z(Vec3f(0, 0, 5.5f), 1), 0},
        {"below", Sphere_Z(Vec3f(0, -2.5f, 0), 1), 0},
    };
    for (const SphereCase& c : spheres) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SphereVsInvBox(c.sphere, box), c.want);
    }

    const f32 k = 0.70710677f;
    struct SegCase { const char* name; Segment_Z seg; u8 want; };
    const SegCase segs[] = {
        {"through", Seg(Vec3f(-5, 0, 0), X, 10), 1},
        {"ending before the box, its line through it", Seg(Vec3f(-5, 0, 0), X, 1), 1},
        {"box behind the start", Seg(Vec3f(5, 0, 0), X, 10), 0},
        {"line passing above", Seg(Vec3f(-5, 3, 0), X, 10), 0},
        {"slanted, missing a corner", Seg(Vec3f(-4, -1, 0), Vec3f(k, k, 0), 20), 0},
        {"slanted, through", Seg(Vec3f(-3, -3, 0), Vec3f(k, k, 0), 20), 1},
        {"no length inside", Seg(Vec3f(0, 0, 3), Vec3f(0, 0, 0), 0), 1},
        {"no length outside", Seg(Vec3f(0, 0, 5), Vec3f(0, 0, 0), 0), 0},
    };
    for (const SegCase& c : segs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentVsInvBox(c.seg, box), c.want);
    }
}
