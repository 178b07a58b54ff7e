// Math_Z: the float value types of the engine (Vec2f, Vec3f, Vec4f, Vec3i, Color, Quat,
// Mat3x3, Mat4x4) and the free functions on them. Plain, contiguous, trivially copyable;
// nothing allocates. Default constructors leave the components uninitialised.
//
// Conventions every Part relies on:
// - row vectors: a point p is transformed as p * M; rows 0..2 of a Mat4x4 are the images of
//   the x, y, z axes, row 3 holds the translation, the fourth column is (0, 0, 0, 1);
// - A * B (Mat3x3, Mat4x4) applies B first, then A: a world matrix is parentWorld * local;
// - a Quat is stored w, x, y, z (scalar first); forward is +Z.
// Float steps are written in the engine's order: do not reorder them (-ffp-contract=off).
#pragma once
#include "Core/MathTools_Z.h"
#include <type_traits>

struct Vec4f;

// ---- Vec2f ------------------------------------------------------------------------------
struct Vec2f {
    f32 x, y;

                    Vec2f() = default;
    constexpr       Vec2f(f32 _x, f32 _y) : x(_x), y(_y) {}
    Vec2f           operator+(const Vec2f& v) const { return Vec2f(x + v.x, y + v.y); }
    Vec2f           operator-(const Vec2f& v) const { return Vec2f(x - v.x, y - v.y); }
    Vec2f           operator*(f32 f) const          { return Vec2f(x * f, y * f); }
    Vec2f&          operator+=(const Vec2f& v)      { x += v.x; y += v.y; return *this; }
};

// ---- Vec3f ------------------------------------------------------------------------------
struct Vec3f {
    f32 x, y, z;

                    Vec3f() = default;
    constexpr       Vec3f(f32 _x, f32 _y, f32 _z) : x(_x), y(_y), z(_z) {}
    inline          Vec3f(const Vec4f& v);                  // takes x, y, z
    inline Vec3f&   operator=(const Vec4f& v);              // takes x, y, z

    Vec3f           operator+(const Vec3f& v) const { return Vec3f(x + v.x, y + v.y, z + v.z); }
    Vec3f           operator-(const Vec3f& v) const { return Vec3f(x - v.x, y - v.y, z - v.z); }
    Vec3f           operator-() const               { return Vec3f(-x, -y, -z); }
    Vec3f&          operator+=(const Vec3f& v)      { x += v.x; y += v.y; z += v.z; return *this; }
    Vec3f&          operator-=(const Vec3f& v)      { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vec3f           operator*(f32 f) const          { return Vec3f(x * f, y * f, z * f); }
    Vec3f&          operator*=(f32 f)               { x *= f; y *= f; z *= f; return *this; }
    // Multiplies by the reciprocal 1/f computed once; f = 0 gives infinities and NaN.
    Vec3f           operator/(f32 f) const          { f32 k = 1.0f / f; return Vec3f(x * k, y * k, z * k); }
    Vec3f&          operator/=(f32 f)               { f32 k = 1.0f / f; x *= k; y *= k; z *= k; return *this; }
    f32             operator*(const Vec3f& v) const { return x * v.x + y * v.y + z * v.z; }   // dot
    Vec3f           operator^(const Vec3f& v) const                                           // cross
    {
        return Vec3f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    // Equal when every component differs by less than 1e-6.
    bool            operator==(const Vec3f& v) const
    {
        return std::fabs(x - v.x) < 1e-6f && std::fabs(y - v.y) < 1e-6f && std::fabs(z - v.z) < 1e-6f;
    }
    bool            operator!=(const Vec3f& v) const { return !(*this == v); }

    f32             GetNorm2() const { return x * x + y * y + z * z; }
    f32             GetNorm() const  { f32 n = x * x + y * y + z * z; return n * InvSqrtFast(n); }   // 0 for 0
    // Scales to unit length with the fast reciprocal square root.
    // NOTE: a zero vector (length exactly 0) is left as it is instead of becoming NaN.
    void            Normalize()
    {
        f32 n = x * x + y * y + z * z;
        f32 len = n * InvSqrtFast(n);
        if (len == 0.0f) return;
        f32 k = 1.0f / len;
        x *= k; y *= k; z *= k;
    }
    // Horizontal direction: y = 0, x and z times the reciprocal-square-root estimate of the
    // full squared length (y counted before it is cleared); no refinement step.
    // NOTE: a zero vector stays zero instead of becoming NaN.
    void            HNormalize()
    {
        f32 n = x * x + y * y + z * z;
        y = 0.0f;
        if (n == 0.0f) return;
        f32 k = InvSqrtEstimate(n);
        x *= k; z *= k;
    }
};
inline Vec3f operator*(f32 f, const Vec3f& v) { return Vec3f(v.x * f, v.y * f, v.z * f); }

// ---- Vec4f ------------------------------------------------------------------------------
struct Vec4f {
    f32 x, y, z, w;

                    Vec4f() = default;
    constexpr       Vec4f(f32 _x, f32 _y, f32 _z, f32 _w) : x(_x), y(_y), z(_z), w(_w) {}
    constexpr       Vec4f(const Vec3f& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}   // w = 1
    void            Set(f32 _x, f32 _y, f32 _z, f32 _w) { x = _x; y = _y; z = _z; w = _w; }
    Vec4f           operator+(const Vec4f& v) const { return Vec4f(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vec4f           operator-(const Vec4f& v) const { return Vec4f(x - v.x, y - v.y, z - v.z, w - v.w); }
    f32             operator*(const Vec4f& v) const { return x * v.x + y * v.y + z * v.z; }   // dot of x, y, z
    Vec4f           operator^(const Vec4f& v) const                                           // cross; w = 1
    {
        return Vec4f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x, 1.0f);
    }
    f32             GetNorm() const { f32 n = x * x + y * y + z * z; return n * InvSqrtFast(n); }
    Vec4f&          operator/=(f32 f) { f32 k = 1.0f / f; x *= k; y *= k; z *= k; w *= k; return *this; }
};

inline Vec3f::Vec3f(const Vec4f& v) : x(v.x), y(v.y), z(v.z) {}
inline Vec3f& Vec3f::operator=(const Vec4f& v) { x = v.x; y = v.y; z = v.z; return *this; }

// ---- Vec3i, Color -----------------------------------------------------------------------
struct Vec3i {
    s32 x, y, z;

                    Vec3i() = default;
    constexpr       Vec3i(s32 _x, s32 _y, s32 _z) : x(_x), y(_y), z(_z) {}
};

// Colour channels from 0 to 1.
struct Color {
    f32 r, g, b, a;

                    Color() = default;
    constexpr       Color(f32 _r, f32 _g, f32 _b, f32 _a) : r(_r), g(_g), b(_b), a(_a) {}
    Color           operator+(const Color& c) const { return Color(r + c.r, g + c.g, b + c.b, a + c.a); }
    // Scales r, g, b; the result's alpha is always 1.
    Color           operator*(f32 f) const          { return Color(r * f, g * f, b * f, 1.0f); }
};

struct Mat3x3;
struct Mat4x4;

// ---- Quat -------------------------------------------------------------------------------
struct Quat {
    f32 w, x, y, z;

                    Quat() = default;
    constexpr       Quat(f32 _w, f32 _x, f32 _y, f32 _z) : w(_w), x(_x), y(_y), z(_z) {}
    // (Cos(angle/2), axis * Sin(angle/2)) with the table functions; axis taken as given.
                    Quat(f32 angle, const Vec3f& axis) { SetAngleAxis(angle, axis); }
    inline explicit Quat(const Mat3x3& m);
    inline explicit Quat(const Mat4x4& m);
    // Rotation turning the unit direction from into the unit direction to; identity when
    // they are (anti)parallel.
                    Quat(const Vec3f& from, const Vec3f& to);

    void            SetAngleAxis(f32 angle, const Vec3f& axis)
    {
        f32 h = angle * 0.5f;
        f32 s = Sin(h);
        w = Cos(h);
        x = axis.x * s; y = axis.y * s; z = axis.z * s;
    }
    void            SetInverse() { x = -x; y = -y; z = -z; }   // the conjugate

    // Hamilton product this * q.
    Quat            operator*(const Quat& q) const
    {
        return Quat(w * q.w - x * q.x - y * q.y - z * q.z,
                    w * q.x + x * q.w + y * q.z - z * q.y,
                    w * q.y - x * q.z + y * q.w + z * q.x,
                    w * q.z + x * q.y - y * q.x + z * q.w);
    }
    Quat&           operator*=(const Quat& q) { *this = *this * q; return *this; }
    // q (0, v) q-bar: rotates v; q is taken to be of unit length.
    Vec3f           operator*(const Vec3f& v) const
    {
        Quat t = *this * Quat(0.0f, v.x, v.y, v.z);
        Quat r = t * Quat(w, -x, -y, -z);
        return Vec3f(r.x, r.y, r.z);
    }

    inline void     GetMatrix(Mat4x4& m) const;   // row-vector rotation; translation 0
    inline void     GetMatrix(Mat3x3& m) const;
    void            SetMatrix(const Mat3x3& m);   // from the rotation block, then Normalize
    void            SetMatrix(const Mat4x4& m);
    // Scales to unit length with the reciprocal-square-root estimate; a squared norm of
    // exactly 0 gives all zeros.
    void            Normalize()
    {
        f32 n = w * w + x * x + y * y + z * z;
        if (n == 0.0f) { w = x = y = z = 0.0f; return; }
        f32 k = InvSqrtEstimate(n);
        w *= k; x *= k; y *= k; z *= k;
    }
};

// ---- Mat3x3 -----------------------------------------------------------------------------
struct Mat3x3 {
    f32 m[3][3];   // row-major

                    Mat3x3() = default;
    void            SetIdentity()
    {
        m[0][0] = 1.0f; m[0][1] = 0.0f; m[0][2] = 0.0f;
        m[1][0] = 0.0f; m[1][1] = 1.0f; m[1][2] = 0.0f;
        m[2][0] = 0.0f; m[2][1] = 0.0f; m[2][2] = 1.0f;
    }
    // v * M.
    Vec3f           operator*(const Vec3f& v) const
    {
        return Vec3f(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                     v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                     v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    }
    // A * B = the array product B x A: applies B first.
    Mat3x3          operator*(const Mat3x3& b) const
    {
        Mat3x3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = b.m[i][0] * m[0][j] + b.m[i][1] * m[1][j] + b.m[i][2] * m[2][j];
        return r;
    }
    Mat3x3&         operator*=(const Mat3x3& b) { *this = *this * b; return *this; }
};
// Writes the transpose of m: the inverse of a rotation only.
void Inverse(const Mat3x3& m, Mat3x3& out);

// ---- Mat4x4 -----------------------------------------------------------------------------
struct Mat4x4 {
    f32 m[4][4];   // row-major; row 3 = translation

                    Mat4x4() = default;
    void            SetIdentity()
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = (i == j) ? 1.0f : 0.0f;
    }
    void            GetMatrixTrans(Vec3f& t) const { t.x = m[3][0]; t.y = m[3][1]; t.z = m[3][2]; }
    // p * M as a point (translation added).
    Vec3f           operator*(const Vec3f& p) const
    {
        return Vec3f(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                     p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                     p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
    }
    // v * M as a direction (no translation).
    Vec3f           MulWithoutTrans(const Vec3f& v) const
    {
        return Vec3f(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                     v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                     v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    }
    // v as a point (its w ignored); the result's w is 1.
    Vec4f           operator*(const Vec4f& v) const
    {
        Vec3f p = *this * Vec3f(v.x, v.y, v.z);
        return Vec4f(p.x, p.y, p.z, 1.0f);
    }
    inline Mat4x4   operator*(const Mat4x4& b) const;   // ConcatMat4x4: applies b first
    inline Mat4x4&  operator*=(const Mat4x4& b);        // this = this * b
    // Scale, then rotate, then translate: rotation rows scaled by s.x, s.y, s.z; row 3 = (t, 1).
    void            SetTRS(const Vec3f& t, const Quat& r, const Vec3f& s);
};

// out = (*a) * (*b), the array product b x a (all sixteen elements). out may be a or b.
inline void ConcatMat4x4(const Mat4x4* a, const Mat4x4* b, Mat4x4* out)
{
    Mat4x4 r;
    for (int i = 0; i < 4; ++i) {
        const f32 b0 = b->m[i][0], b1 = b->m[i][1], b2 = b->m[i][2], b3 = b->m[i][3];
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = b0 * a->m[0][j] + b1 * a->m[1][j] + b2 * a->m[2][j] + b3 * a->m[3][j];
    }
    *out = r;
}
inline Mat4x4 Mat4x4::operator*(const Mat4x4& b) const { Mat4x4 r; ConcatMat4x4(this, &b, &r); return r; }
inline Mat4x4& Mat4x4::operator*=(const Mat4x4& b) { ConcatMat4x4(this, &b, this); return *this; }

// Inverse of an affine transform: the rotation/scale block through its cofactors divided by
// the determinant, fourth column (0, 0, 0, 1), row 3 = -(row 3 of m) * inverted block.
// NOTE: a singular block (determinant 0, or so small that its reciprocal is not finite)
// gives the inverse of the translation alone (identity block, row 3 = -translation) and
// returns false; otherwise true.
bool Inverse2(const Mat4x4& m, Mat4x4& out);
// The 3x4 column-vector matrix of the graphics layer: out[i] = column i of m (rows 0..3).
inline void ConvertMtx(const Mat4x4* m, f32 (*out)[4])
{
    for (int i = 0; i < 3; ++i) {
        out[i][0] = m->m[0][i]; out[i][1] = m->m[1][i]; out[i][2] = m->m[2][i]; out[i][3] = m->m[3][i];
    }
}

// Rows: side = normalised dir ^ up ((1, 0, 0) when dir ^ up is below 1e-6 in every
// component), side ^ dir, dir as given; translation 0, element (3, 3) = 1.
void BuildLookAtMatrix(const Vec3f& dir, const Vec3f& up, Mat4x4& out);
// A turn about up taking +Z to the horizontal part of dir, then the tilt toward dir.
// Identity when dir is (nearly) vertical. dir is a unit vector.
void BuildLookAtRotation(const Vec3f& dir, const Vec3f& up, Quat& out);
// Spherical interpolation along the shorter arc (b may be negated in place); t not clamped;
// the result is normalised; b itself when the angle is exactly 0.
Quat Slerp(Quat& a, Quat& b, f32 t);

// out = target - (target - current) / factor^(dt / 0.033): the gap is divided by factor
// every 0.033 s whatever the frame rate. dt = 0 or factor = 1 leave out = current exactly.
// factor must be above 0.
template <class T>
inline void Smooth(const T& current, const T& target, f32 factor, f32 dt, T& out)
{
    f64 p = std::pow((f64)factor, (f64)dt / 0.033);
    if (p == 1.0) { out = current; return; }
    out = target - (target - current) / (f32)p;
}

inline void MinVec(const Vec3f& a, const Vec3f& b, Vec3f& out)
{
    out.x = Min(a.x, b.x); out.y = Min(a.y, b.y); out.z = Min(a.z, b.z);
}
inline void MaxVec(const Vec3f& a, const Vec3f& b, Vec3f& out)
{
    out.x = Max(a.x, b.x); out.y = Max(a.y, b.y); out.z = Max(a.z, b.z);
}

// ---- Quat inline bodies -----------------------------------------------------------------
inline Quat::Quat(const Mat3x3& m) { SetMatrix(m); }
inline Quat::Quat(const Mat4x4& m) { SetMatrix(m); }

inline void Quat::GetMatrix(Mat3x3& r) const
{
    r.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    r.m[0][1] = 2.0f * x * y + 2.0f * w * z;
    r.m[0][2] = 2.0f * x * z - 2.0f * w * y;
    r.m[1][0] = 2.0f * x * y - 2.0f * w * z;
    r.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    r.m[1][2] = 2.0f * y * z + 2.0f * w * x;
    r.m[2][0] = 2.0f * x * z + 2.0f * w * y;
    r.m[2][1] = 2.0f * y * z - 2.0f * w * x;
    r.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
}

inline void Quat::GetMatrix(Mat4x4& r) const
{
    r.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    r.m[0][1] = 2.0f * x * y + 2.0f * w * z;
    r.m[0][2] = 2.0f * x * z - 2.0f * w * y;
    r.m[0][3] = 0.0f;
    r.m[1][0] = 2.0f * x * y - 2.0f * w * z;
    r.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    r.m[1][2] = 2.0f * y * z + 2.0f * w * x;
    r.m[1][3] = 0.0f;
    r.m[2][0] = 2.0f * x * z + 2.0f * w * y;
    r.m[2][1] = 2.0f * y * z - 2.0f * w * x;
    r.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    r.m[2][3] = 0.0f;
    r.m[3][0] = 0.0f; r.m[3][1] = 0.0f; r.m[3][2] = 0.0f; r.m[3][3] = 1.0f;
}

// Stored by value in arrays that move as raw bytes, and laid out like the files' records.
static_assert(std::is_trivially_copyable_v<Vec3f> && sizeof(Vec3f) == 12);
static_assert(std::is_trivially_copyable_v<Quat> && sizeof(Quat) == 16);
static_assert(std::is_trivially_copyable_v<Mat4x4> && sizeof(Mat4x4) == 64);

// ---- Shared constants -------------------------------------------------------------------
inline constexpr Vec2f VEC2F_NULL(0.0f, 0.0f);
inline constexpr Vec3f VEC3F_NULL(0.0f, 0.0f, 0.0f);
inline constexpr Vec3i VEC3I_NULL(0, 0, 0);
inline constexpr Vec4f VEC4F_NULL(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr Quat  QUAT_NULL(1.0f, 0.0f, 0.0f, 0.0f);   // the identity rotation
inline constexpr Vec3f UNIT_X(1.0f, 0.0f, 0.0f);
inline constexpr Vec3f UNIT_Y(0.0f, 1.0f, 0.0f);
