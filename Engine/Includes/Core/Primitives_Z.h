// Primitives_Z: the shapes of culling, collision and object bounds (Sphere_Z, Box_Z,
// Segment_Z, Capsule_Z, Cylindre_Z, Plane), their builders, the enclosing-sphere merges and
// the transforms through a Mat4x4 (row vectors, translation in row 3). Plain values;
// nothing allocates. Default constructors leave the fields uninitialised.
// Files store Sphere_Z in 16 bytes, Cylindre_Z in 36 and Box_Z in 80, big-endian floats in
// field order; Load(void**) reads exactly that many bytes and advances the cursor.
#pragma once
#include "Core/Math_Z.h"

struct Sphere_Z;
struct Box_Z;

// The canonical box's corners: the four top corners (y = 1), then the base corners (y = 0).
extern const Vec3f CubePoint[8];

// A segment from origin along a direction (unit when longer than 1e-6).
struct Segment_Z {
    Vec3f       m_Origin;
    f32         m_Length;
    Vec3f       m_Direction;

                Segment_Z() = default;
    // From a to b; a segment of 1e-6 or less keeps b - a as its direction.
                Segment_Z(const Vec3f& a, const Vec3f& b);
                Segment_Z(const Vec3f& origin, const Vec3f& direction, f32 length)
                    : m_Origin(origin), m_Length(length), m_Direction(direction) {}
};

// The points within radius of a segment (a sphere moving from origin along the direction).
struct Capsule_Z {
    Vec3f       m_Origin;
    f32         m_Length;
    Vec3f       m_Direction;   // unit
    f32         m_Radius;

                Capsule_Z() = default;
                Capsule_Z(const Vec3f& origin, f32 length, const Vec3f& direction, f32 radius)
                    : m_Origin(origin), m_Length(length), m_Direction(direction), m_Radius(radius) {}
};

// A cylinder whose axis runs from origin along direction for length (36 bytes in files).
struct Cylindre_Z {
    static constexpr int DISK_SIZE = 36;

    Vec3f       m_Origin;      // base centre
    f32         m_Length;      // height
    Vec3f       m_Direction;   // unit axis
    f32         m_Unused;      // stored in files; no test reads it
    f32         m_Radius;

                Cylindre_Z() = default;
    void        Load(void** cursor);
};

struct Sphere_Z {
    static constexpr int DISK_SIZE = 16;

    Vec3f       m_Center;
    f32         m_Radius;

                Sphere_Z() = default;
    constexpr   Sphere_Z(const Vec3f& center, f32 radius) : m_Center(center), m_Radius(radius) {}
    // Centre at the middle of the capsule's axis, radius half its length plus its radius.
    explicit    Sphere_Z(const Capsule_Z& c);

    // Centre of the points' axis-aligned bounds, radius to the farthest point (not the
    // smallest sphere); no points (count < 1 or null) gives centre 0 and radius 0.
    void        Set(const Vec3f* points, s32 count);
    // A sphere enclosing both; one of them when it holds the other.
    Sphere_Z    operator+(const Sphere_Z& b) const;
    Sphere_Z    operator+(const Cylindre_Z& c) const;
    Sphere_Z    operator+(const Box_Z& b) const;
    void        Load(void** cursor);
};

// A Mat4x4 mapping the canonical box (x and z in [-1, 1], y in [0, 1]) onto the box; the
// inverse-box tests read the same 80 bytes as a matrix into box space and three factors.
struct Box_Z {
    static constexpr int DISK_SIZE = 80;

    Mat4x4      m_Mat;
    Vec3f       m_Factor;      // radius to box-space half-extents (inverse-box use)
    f32         m_Unused;      // stored in files; nothing reads it

                Box_Z() = default;
    // The axis-aligned box around s, standing on its lowest point.
    void        Set(const Sphere_Z& s);
    void        Load(void** cursor);
};

// a*x + b*y + c*z + d = 0; positive on the side the normal points to.
struct Plane {
    f32         a, b, c, d;

                Plane() = default;
    constexpr   Plane(f32 _a, f32 _b, f32 _c, f32 _d) : a(_a), b(_b), c(_c), d(_d) {}
    // Normal (p1 - p0) ^ (p2 - p0), made unit when normalise and longer than 1e-6;
    // d = -(normal . p0). Three points on a line give a zero normal and d = 0.
                Plane(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, char normalise);
};

static_assert(sizeof(Sphere_Z) == Sphere_Z::DISK_SIZE && std::is_trivially_copyable_v<Sphere_Z>);
static_assert(sizeof(Cylindre_Z) == Cylindre_Z::DISK_SIZE && sizeof(Box_Z) == Box_Z::DISK_SIZE);

// Centre as a point; radius scaled by the length of row 2 (the z-axis scale only).
Sphere_Z  operator*(const Mat4x4& m, const Sphere_Z& s);
// Origin as a point, direction as a direction made unit again, length scaled with it.
// NOTE: a direction that becomes zero (zero scale, or a zero-length segment) keeps the zero
// direction and gets length 0 instead of NaN.
Segment_Z operator*(const Mat4x4& m, const Segment_Z& s);
// As the segment; the radius follows the scale along the axis (along z, as for a sphere,
// when the axis has become zero).
Capsule_Z operator*(const Mat4x4& m, const Capsule_Z& c);
