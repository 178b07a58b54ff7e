/*
 * Bounding volumes: spheres, cylinders and boxes are read field by field from a byte cursor, built
 * from points, segments and capsules, merged, and carried through matrices. Every merge first
 * turns the other volume into a sphere and then goes through the sphere-with-sphere case. Segments
 * and capsules share TransformAxis, which carries an origin, a unit direction and a length through
 * a matrix. Boxes use a local span of x and z from -1 to 1 and y from 0 to 1, matching CubePoint.
 */
#include "Core/Primitives_Z.h"
#include "Core/Sys_Z.h"

const Vec3f CubePoint[8] = {
    Vec3f(1.0f, 1.0f, 1.0f),  Vec3f(1.0f, 1.0f, -1.0f), Vec3f(-1.0f, 1.0f, -1.0f), Vec3f(-1.0f, 1.0f, 1.0f),
    Vec3f(1.0f, 0.0f, 1.0f),  Vec3f(1.0f, 0.0f, -1.0f), Vec3f(-1.0f, 0.0f, -1.0f), Vec3f(-1.0f, 0.0f, 1.0f),
};

// Volumes are read through the shared bounded readers, so a short record stops at its end.
static void ReadVec3f(void** cursor, Vec3f& v)
{
    Sys_Z::Read(cursor, v.x);
    Sys_Z::Read(cursor, v.y);
    Sys_Z::Read(cursor, v.z);
}

// ---- Loading ----------------------------------------------------------------------------
void Sphere_Z::Load(void** cursor)
{
    // Field order is the record layout; reading in any other order would shift every later field.
    ReadVec3f(cursor, m_Center);
    Sys_Z::Read(cursor, m_Radius);
}

void Cylindre_Z::Load(void** cursor)
{
    ReadVec3f(cursor, m_Origin);
    Sys_Z::Read(cursor, m_Length);
    ReadVec3f(cursor, m_Direction);
    // Read only to move the cursor past this field to the radius.
    Sys_Z::Read(cursor, m_Unused);
    Sys_Z::Read(cursor, m_Radius);
}

void Box_Z::Load(void** cursor)
{
    // Sixteen matrix values, read row by row.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) Sys_Z::Read(cursor, m_Mat.m[i][j]);
    ReadVec3f(cursor, m_Factor);
    Sys_Z::Read(cursor, m_Unused);
}

// ---- Builders ---------------------------------------------------------------------------
Segment_Z::Segment_Z(const Vec3f& a, const Vec3f& b) : m_Origin(a)
{
    Vec3f v = b - a;
    m_Length = v.GetNorm();
    // A segment no longer than 1e-6 keeps v as its direction instead of dividing by a near-zero
    // length; (0,0,0) to (0,3,4) gives length 5 and direction (0,0.6,0.8).
    m_Direction = m_Length > 1e-6f ? v / m_Length : v;
}

// A capsule of length 4 and radius 1 gives a sphere at its axis midpoint with radius 2 + 1 = 3,
// which reaches both end caps.
Sphere_Z::Sphere_Z(const Capsule_Z& c)
    : m_Center(c.m_Origin + c.m_Direction * (c.m_Length / 2.0f)), m_Radius(c.m_Length / 2.0f + c.m_Radius)
{
}

void Sphere_Z::Set(const Vec3f* points, s32 count)
{
    if (!points || count < 1) {
        m_Center = VEC3F_NULL;
        m_Radius = 0.0f;
        return;
    }
    Vec3f lo = points[0], hi = points[0];
    for (s32 i = 1; i < count; ++i) {
        MinVec(lo, points[i], lo);
        MaxVec(hi, points[i], hi);
    }
    // The centre is the middle of the points' axis-aligned bounds and the radius reaches the
    // farthest point, so the sphere holds every point but need not be the smallest; (0,0,0) and
    // (2,0,0) give centre (1,0,0) and radius 1.
    m_Center = (lo + hi) * 0.5f;
    f32 best = 0.0f;
    for (s32 i = 0; i < count; ++i) {
        f32 d2 = (points[i] - m_Center).GetNorm2();
        if (d2 > best) best = d2;
    }
    m_Radius = Sqrt(best);
}

void Box_Z::Set(const Sphere_Z& s)
{
    // The box base sits at the bottom of the sphere and is scaled (r, 2r, r), giving a cube of
    // side 2r around it.
    m_Mat.SetTRS(Vec3f(s.m_Center.x, s.m_Center.y - s.m_Radius, s.m_Center.z), QUAT_NULL,
                 Vec3f(s.m_Radius, 2.0f * s.m_Radius, s.m_Radius));
}

Plane::Plane(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, char normalise)
{
    Vec3f n = (p1 - p0) ^ (p2 - p0);
    if (normalise) {
        f32 len = n.GetNorm();
        if (len > 1e-6f) n = n / len;
    }
    a = n.x; b = n.y; c = n.z;
    // d = -(n·p0) puts p0 on the plane, so ax+by+cz+d is zero for points on it; without normalise
    // the coefficients keep the scale of the edges.
    d = -(n * p0);
}

// ---- Merging ----------------------------------------------------------------------------
Sphere_Z Sphere_Z::operator+(const Sphere_Z& b) const
{
    const Sphere_Z& a = *this;
    Vec3f ab = b.m_Center - a.m_Center;
    f32 dist = ab.GetNorm();
    if (dist <= 1e-6f) return Sphere_Z(a.m_Center, Max(a.m_Radius, b.m_Radius));
    Vec3f u = ab / dist;
    Vec3f farB = b.m_Center + u * b.m_Radius;
    // b lies inside a, so a already holds both; a b touching a from inside fails the strict test,
    // and the general case below then returns a's sphere again.
    if ((farB - a.m_Center).GetNorm() < a.m_Radius) return a;
    Vec3f farA = a.m_Center - u * a.m_Radius;
    if ((farA - b.m_Center).GetNorm() < b.m_Radius) return b;
    // Spans from a's far side to b's: centres 0 and (4,0,0) with radii 1 give centre (2,0,0) and
    // radius (1+4+1)/2 = 3.
    return Sphere_Z((farA + farB) * 0.5f, (a.m_Radius + dist + b.m_Radius) / 2.0f);
}

Sphere_Z Sphere_Z::operator+(const Cylindre_Z& c) const
{
    Vec3f center = c.m_Origin + c.m_Direction * (c.m_Length / 2.0f);
    Vec3f rim = c.m_Origin + Vec3f(0.0f, 0.0f, c.m_Radius);
    return *this + Sphere_Z(center, (rim - center).GetNorm());
}

Sphere_Z Sphere_Z::operator+(const Box_Z& b) const
{
    // In box space y runs from 0 to 1, so (0,0.5,0) is the centre and (1,1,1) a corner, and the
    // distance to the corner encloses the box.
    Vec3f center = b.m_Mat * Vec3f(0.0f, 0.5f, 0.0f);
    Vec3f corner = b.m_Mat * Vec3f(1.0f, 1.0f, 1.0f);
    return *this + Sphere_Z(center, (corner - center).GetNorm());
}

// ---- Transforms -------------------------------------------------------------------------
Sphere_Z operator*(const Mat4x4& m, const Sphere_Z& s)
{
    Vec3f row2(m.m[2][0], m.m[2][1], m.m[2][2]);
    // The radius is scaled by the length of row 2's first three entries, which is s under a
    // uniform scale s.
    return Sphere_Z(m * s.m_Center, s.m_Radius * row2.GetNorm());
}

namespace {
// Carries origin, direction and length through m; returns the length factor k.
f32 TransformAxis(const Mat4x4& m, const Vec3f& origin, const Vec3f& dir, f32 length,
                  Vec3f& outOrigin, Vec3f& outDir, f32& outLength)
{
    outOrigin = m * origin;
    Vec3f v = m.MulWithoutTrans(dir);
    // k is how much m stretches the axis: with scale 2, a length of 3 becomes 6 and the direction
    // is renormalised.
    f32 k = v.GetNorm();
    // A matrix that collapses the axis leaves a zero direction and length, and returns 0 so that
    // callers can tell.
    if (k == 0.0f) {
        outDir = v;
        outLength = 0.0f;
        return 0.0f;
    }
    outDir = v / k;
    outLength = length * k;
    return k;
}
} // namespace

Segment_Z operator*(const Mat4x4& m, const Segment_Z& s)
{
    Segment_Z r;
    TransformAxis(m, s.m_Origin, s.m_Direction, s.m_Length, r.m_Origin, r.m_Direction, r.m_Length);
    return r;
}

Capsule_Z operator*(const Mat4x4& m, const Capsule_Z& c)
{
    Capsule_Z r;
    f32 k = TransformAxis(m, c.m_Origin, c.m_Direction, c.m_Length, r.m_Origin, r.m_Direction, r.m_Length);
    if (k == 0.0f) k = Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm();   // a point: scaled as a sphere
    r.m_Radius = c.m_Radius * k;
    return r;
}
