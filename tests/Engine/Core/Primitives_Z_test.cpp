/*
 * Checks the bounding-volume primitives: spheres built around points, spheres merged with other
 * spheres, cylinders and boxes, a box placed under a sphere, segments, capsules and planes under a
 * transform, and spheres, cylinders and boxes read from big-endian records. The math tables are
 * set up at namespace scope through kPrimTables before any test runs, and the first test reads
 * that flag. Load tests build their records with BigEndian and check both the values read and how
 * far the cursor moved. The short-record test pairs each Load with a LoadBounds_Z limit one float
 * short of the record.
 */
#include "Core/Primitives_Z.h"
#include "Core/LoadBounds_Z.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// The comma expression calls MathInitTables during static initialisation and stores true, so the
// tables the fast square root and the matrices use are ready before the first test.
const bool kPrimTables = (MathInitTables(), true);

// Compares each component on its own; a tolerance of 0 demands exact equality, used where a result
// comes only from additions and halvings.
void ExpectNearVec(const Vec3f& a, const Vec3f& b, f32 tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Big-endian bytes of the given floats, as files store them.
std::vector<u8> BigEndian(std::initializer_list<f32> values)
{
    std::vector<u8> bytes;
    for (f32 f : values) {
        u32 v;
        std::memcpy(&v, &f, 4);
        // Each float's bit pattern is copied into a u32 with memcpy, then written from the highest
        // byte down (shifts 24, 16, 8, 0): 1.0f, bits 0x3F800000, gives 3F 80 00 00.
        for (int s = 24; s >= 0; s -= 8) bytes.push_back((u8)(v >> s));
    }
    return bytes;
}
} // namespace

TEST(Sphere_Z, SetAroundPoints)
{
    // Reading the flag ties this test to the namespace-scope initialisation of the math tables.
    ASSERT_TRUE(kPrimTables);
    Sphere_Z s;
    const Vec3f two[] = {Vec3f(0, 0, 0), Vec3f(2, 0, 0)};
    // Two points: the centre is their midpoint (1,0,0) and the radius the distance to either end,
    // 1, found with the fast square root, hence the tolerance.
    s.Set(two, 2);
    ExpectNearVec(s.m_Center, Vec3f(1, 0, 0), 0.0f);
    EXPECT_NEAR(s.m_Radius, 1.0f, 5e-6f);   // the fast square root

    const Vec3f one[] = {Vec3f(3, -4, 5)};
    s.Set(one, 1);
    ExpectNearVec(s.m_Center, one[0], 0.0f);
    EXPECT_EQ(s.m_Radius, 0.0f);

    // A count of zero resets the centre to the origin with a zero radius, and a null pointer with
    // a non-zero count also gives a zero radius.
    s.Set(one, 0);
    ExpectNearVec(s.m_Center, Vec3f(0, 0, 0), 0.0f);
    EXPECT_EQ(s.m_Radius, 0.0f);
    s.Set(nullptr, 3);
    EXPECT_EQ(s.m_Radius, 0.0f);

    // The bounds' centre, not the smallest sphere: (0,0,0),(4,0,0),(0,1,0) -> centre (2, 0.5, 0).
    const Vec3f three[] = {Vec3f(0, 0, 0), Vec3f(4, 0, 0), Vec3f(0, 1, 0)};
    s.Set(three, 3);
    ExpectNearVec(s.m_Center, Vec3f(2, 0.5f, 0), 0.0f);
    // The radius reaches the farthest point from (2,0.5,0): (0,0,0) and (4,0,0) are both sqrt(2*2
    // + 0.5*0.5) = sqrt(4.25) away.
    EXPECT_NEAR(s.m_Radius, std::sqrt(4.25f), 1e-5f);
}

TEST(Sphere_Z, MergingTwoSpheres)
{
    struct Case { const char* name; Sphere_Z a, b, expected; };
    // Each sum must hold both spheres. Apart: centres 4 apart with radii 1 span 1+4+1 = 6, radius
    // 3, centre midway. Overlapping: span 2+3+2 = 7, radius 3.5, centre at -2+3.5 = 1.5. One
    // inside the other gives back the larger unchanged.
    const Case cases[] = {
        {"apart", {Vec3f(0, 0, 0), 1}, {Vec3f(4, 0, 0), 1}, {Vec3f(2, 0, 0), 3}},
        {"b inside a", {Vec3f(0, 0, 0), 5}, {Vec3f(1, 1, 0), 1}, {Vec3f(0, 0, 0), 5}},
        {"a inside b", {Vec3f(1, 1, 0), 1}, {Vec3f(0, 0, 0), 5}, {Vec3f(0, 0, 0), 5}},
        {"same centre", {Vec3f(2, 3, 4), 1}, {Vec3f(2, 3, 4), 2.5f}, {Vec3f(2, 3, 4), 2.5f}},
        {"overlapping", {Vec3f(0, 0, 0), 2}, {Vec3f(0, 0, 3), 2}, {Vec3f(0, 0, 1.5f), 3.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sphere_Z r = c.a + c.b;
        ExpectNearVec(r.m_Center, c.expected.m_Center, 2e-5f);
        EXPECT_NEAR(r.m_Radius, c.expected.m_Radius, 2e-5f);
    }
}

TEST(Sphere_Z, MergingWithACylinderAndABox)
{
    // A distant sphere makes the merged result depend on the cylinder's own bounding sphere, not
    // on the sphere it is added to.
    Sphere_Z far(Vec3f(20, 0, 0), 1);

    Cylindre_Z c;
    c.m_Origin = Vec3f(0, 0, 0);
    c.m_Direction = Vec3f(0, 1, 0);
    c.m_Length = 8;
    c.m_Radius = 3;
    c.m_Unused = 0;
    // The cylinder's sphere: centre (0, 4, 0), radius |(0, 0, 3) - (0, 4, 0)| = 5.
    Sphere_Z r = Sphere_Z(Vec3f(0, 4, 0), 0.5f) + c;
    ExpectNearVec(r.m_Center, Vec3f(0, 4, 0), 1e-6f);
    EXPECT_NEAR(r.m_Radius, 5.0f, 5e-5f);
    // Adding the cylinder to a distant sphere must give the same result as adding its bounding
    // sphere, centre (0,4,0) and radius 5, directly.
    Sphere_Z both = far + c;
    Sphere_Z expected = far + Sphere_Z(Vec3f(0, 4, 0), 5);
    ExpectNearVec(both.m_Center, expected.m_Center, 1e-5f);
    EXPECT_NEAR(both.m_Radius, expected.m_Radius, 1e-5f);

    // A box of half-size (1, 2, 1) standing on (0, 0, 0): centre (0, 1, 0), corner (1, 2, 1).
    Box_Z b;
    // Identity rotation and a scale of (1,2,1); the expected centre (0,1,0) shows that the box's
    // local space spans y from 0 to 1, so it stands on its origin. Corner (1,2,1) is sqrt(1+1+1) =
    // sqrt(3) from that centre.
    b.m_Mat.SetTRS(Vec3f(0, 0, 0), QUAT_NULL, Vec3f(1, 2, 1));
    Sphere_Z rb = Sphere_Z(Vec3f(0, 1, 0), 0.1f) + b;
    ExpectNearVec(rb.m_Center, Vec3f(0, 1, 0), 1e-6f);
    EXPECT_NEAR(rb.m_Radius, std::sqrt(3.0f), 1e-5f);
}

TEST(Box_Z, SetStandsOnTheSpheresLowestPoint)
{
    // The sphere's centre (0,5,0) and radius 2 put local y = 0 at world y = 5-2 = 3 and local y =
    // 1 at 5+2 = 7, with x and z spanning -2 to 2.
    Box_Z b;
    b.Set(Sphere_Z(Vec3f(0, 5, 0), 2));
    ExpectNearVec(b.m_Mat * Vec3f(-1, 0, -1), Vec3f(-2, 3, -2), 0.0f);
    ExpectNearVec(b.m_Mat * Vec3f(1, 1, 1), Vec3f(2, 7, 2), 0.0f);
    ExpectNearVec(b.m_Mat * CubePoint[6], Vec3f(-2, 3, -2), 0.0f);
    ExpectNearVec(CubePoint[0], Vec3f(1, 1, 1), 0.0f);
    ExpectNearVec(CubePoint[7], Vec3f(-1, 0, 1), 0.0f);
}

TEST(Segment_Z, BuildAndTransform)
{
    // Equal end points give a zero length and a zero direction instead of a division by zero.
    Segment_Z zero(Vec3f(1, 1, 1), Vec3f(1, 1, 1));
    EXPECT_EQ(zero.m_Length, 0.0f);
    ExpectNearVec(zero.m_Direction, Vec3f(0, 0, 0), 0.0f);

    // End minus start is (0,3,4): length 5, unit direction (0,0.6,0.8).
    Segment_Z s(Vec3f(1, 0, 0), Vec3f(1, 3, 4));
    EXPECT_NEAR(s.m_Length, 5.0f, 5e-5f);
    ExpectNearVec(s.m_Direction, Vec3f(0, 0.6f, 0.8f), 1e-5f);

    Mat4x4 m;
    m.SetTRS(Vec3f(10, 0, 0), QUAT_NULL, Vec3f(2, 2, 2));
    // The origin is moved as a point, (1,0,0)*2 + (10,0,0) = (12,0,0); the direction stays unit
    // and the uniform scale of 2 doubles the length to 10.
    Segment_Z t = m * s;
    ExpectNearVec(t.m_Origin, Vec3f(12, 0, 0), 1e-6f);
    ExpectNearVec(t.m_Direction, Vec3f(0, 0.6f, 0.8f), 1e-5f);
    EXPECT_NEAR(t.m_Length, 10.0f, 1e-4f);

    Segment_Z moved = m * zero;   // a zero direction stays zero, no NaN
    EXPECT_EQ(moved.m_Length, 0.0f);
    ExpectNearVec(moved.m_Direction, Vec3f(0, 0, 0), 0.0f);
}

TEST(Capsule_Z, UniformScaleDoublesLengthAndRadius)
{
    Capsule_Z c(Vec3f(0, 0, 0), 3, Vec3f(1, 0, 0), 0.5f);
    Mat4x4 m;
    m.SetTRS(Vec3f(0, 1, 0), Quat(0.6f, 0, 0, 0.8f), Vec3f(2, 2, 2));   // a unit rotation about z
    Capsule_Z r = m * c;
    // Scale 2 doubles length 3 and radius 0.5; the rotation keeps the direction unit; an origin at
    // (0,0,0) is moved only by the translation.
    EXPECT_NEAR(r.m_Length, 6.0f, 1e-4f);
    EXPECT_NEAR(r.m_Radius, 1.0f, 2e-5f);
    EXPECT_NEAR(r.m_Direction.GetNorm(), 1.0f, 2e-5f);
    ExpectNearVec(r.m_Origin, Vec3f(0, 1, 0), 1e-6f);

    // The capsule's sphere sits at the middle of its axis, (1.5,0,0), with radius half the length
    // plus the capsule radius: 1.5 + 0.5 = 2.
    Sphere_Z s(c);
    ExpectNearVec(s.m_Center, Vec3f(1.5f, 0, 0), 0.0f);
    EXPECT_EQ(s.m_Radius, 2.0f);

    // Of the transform only the scale of 2 changes a sphere's radius: 1.5 becomes 3.
    Sphere_Z moved = m * Sphere_Z(Vec3f(1, 0, 0), 1.5f);
    EXPECT_NEAR(moved.m_Radius, 3.0f, 5e-5f);
}

TEST(Plane, ThroughThreePoints)
{
    // The three points lie in the plane y = 0; with normalisation the normal is (0,1,0) and d is
    // 0.
    Plane p(Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 0, -1), 1);
    EXPECT_NEAR(p.a, 0.0f, 1e-7f);
    EXPECT_NEAR(p.b, 1.0f, 5e-6f);
    EXPECT_NEAR(p.c, 0.0f, 1e-7f);
    EXPECT_EQ(p.d, 0.0f);

    // Without normalisation the normal keeps the cross product's length, 3*3 = 9 for edges of
    // length 3, and d = -(9*2) = -18 for the plane y = 2.
    Plane raised(Vec3f(0, 2, 0), Vec3f(3, 2, 0), Vec3f(0, 2, -3), 0);   // not normalised
    EXPECT_EQ(raised.b, 9.0f);
    EXPECT_EQ(raised.d, -18.0f);

    // Collinear points give a zero cross product; even with normalisation asked for, every
    // coefficient comes back 0.
    Plane line(Vec3f(0, 0, 0), Vec3f(1, 1, 1), Vec3f(2, 2, 2), 1);
    EXPECT_EQ(line.a, 0.0f); EXPECT_EQ(line.b, 0.0f); EXPECT_EQ(line.c, 0.0f); EXPECT_EQ(line.d, 0.0f);
}

TEST(Sphere_Z, VolumesLoadTheirFileBytes)
{
    // Four floats for centre and radius, plus a byte that must stay unread: the cursor has to
    // advance by exactly DISK_SIZE.
    std::vector<u8> sphere = BigEndian({1.5f, -2.0f, 3.25f, 4.0f});
    sphere.push_back(0xEE);   // the next record's byte
    void* cursor = sphere.data();
    Sphere_Z s;
    s.Load(&cursor);
    EXPECT_EQ((u8*)cursor - sphere.data(), Sphere_Z::DISK_SIZE);
    ExpectNearVec(s.m_Center, Vec3f(1.5f, -2.0f, 3.25f), 0.0f);
    EXPECT_EQ(s.m_Radius, 4.0f);

    // The cylinder record's order, as the checks below read it: origin, length, direction, the
    // unused float, radius; nine floats, 36 bytes.
    std::vector<u8> cyl = BigEndian({1, 2, 3, 10, 0, 1, 0, 99, 0.5f});
    ASSERT_EQ(cyl.size(), 36u);
    cursor = cyl.data();
    Cylindre_Z c;
    c.Load(&cursor);
    EXPECT_EQ((u8*)cursor - cyl.data(), Cylindre_Z::DISK_SIZE);
    ExpectNearVec(c.m_Origin, Vec3f(1, 2, 3), 0.0f);
    EXPECT_EQ(c.m_Length, 10.0f);
    ExpectNearVec(c.m_Direction, Vec3f(0, 1, 0), 0.0f);
    EXPECT_EQ(c.m_Unused, 99.0f);
    EXPECT_EQ(c.m_Radius, 0.5f);

    // Sixteen matrix floats with the translation 7,8,9 in the fourth row, then four factor floats:
    // (1,1,1) maps to (2+7, 3+8, 4+9) = (9,11,13).
    std::vector<u8> box = BigEndian({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1, 0.5f, 0.25f, 0.125f, 0});
    ASSERT_EQ(box.size(), 80u);
    cursor = box.data();
    Box_Z b;
    b.Load(&cursor);
    EXPECT_EQ((u8*)cursor - box.data(), Box_Z::DISK_SIZE);
    ExpectNearVec(b.m_Mat * Vec3f(1, 1, 1), Vec3f(9, 11, 13), 0.0f);
    ExpectNearVec(b.m_Factor, Vec3f(0.5f, 0.25f, 0.125f), 0.0f);
}

TEST(Sphere_Z, ShortVolumeRecordsStopAtTheirEnd)
{
    // Each volume is handed a record one float short: the reader stops at the record's end
    // and the bounds say it was malformed.
    struct Case { const char* name; unsigned long size; void (*load)(void**); };
    const Case cases[] = {
        {"sphere", Sphere_Z::DISK_SIZE, [](void** c) { Sphere_Z s; s.Load(c); }},
        {"cylinder", Cylindre_Z::DISK_SIZE, [](void** c) { Cylindre_Z s; s.Load(c); }},
        {"box", Box_Z::DISK_SIZE, [](void** c) { Box_Z s; s.Load(c); }},
    };
    // Each loader reads a buffer of 0x40 bytes under bounds one float short; the cursor must stop
    // at DISK_SIZE - 4 and the bounds must report failure.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<u8> bytes(k.size, 0x40);
        const unsigned long shortSize = k.size - 4;
        LoadBounds_Z bounds(bytes.data(), shortSize);
        void* cursor = bytes.data();
        k.load(&cursor);
        EXPECT_TRUE(bounds.IsFailed());
        EXPECT_EQ((u8*)cursor - bytes.data(), (long)shortSize);
    }
}
