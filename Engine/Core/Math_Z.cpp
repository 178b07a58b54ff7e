/*
 * Quaternion and matrix helpers for row-vector matrices, whose translation sits in row 3.
 * Quaternions are built from a rotation block, from the arc between two vectors, or from a look-at
 * direction. Matrices are built from translation, rotation and scale, from a look-at basis, or by
 * inverting a rotation-plus-translation matrix. Slerp blends along the shorter arc.
 */
#include "Core/Math_Z.h"
#include <numbers>

// ---- Quat -------------------------------------------------------------------------------
namespace {
// Quaternion of the rotation block of a row-vector matrix (Mat3x3 or Mat4x4).
template <class M>
void QuatFromRotation(Quat& q, const M& mat)
{
    const auto& m = mat.m;
    // With a positive trace, s is above 1, so the factor 0.5/s stays bounded. Example: the
    // identity gives trace 3, s = 2, w = 1 and x = y = z = 0.
    f32 trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        f32 s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        f32 f = 0.5f / s;
        q.x = (m[1][2] - m[2][1]) * f;
        q.y = (m[2][0] - m[0][2]) * f;
        q.z = (m[0][1] - m[1][0]) * f;
    } else {
        // Otherwise the largest diagonal entry picks the component taken from the square root, and
        // the others are derived from it. Example: a half turn about y (diagonal -1, 1, -1) picks
        // i = 1 and s = 2, giving y = 1 and w = 0.
        static constexpr int next[3] = {1, 2, 0};
        int i = 0;
        if (m[1][1] > m[0][0]) i = 1;
        if (m[2][2] > m[i][i]) i = 2;
        int j = next[i];
        int k = next[j];
        f32 v[3];
        f32 s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        v[i] = 0.5f * s;
        // An s of 0 skips the division and leaves the factor at 0.
        if (s != 0.0f) s = 0.5f / s;
        q.w = (m[j][k] - m[k][j]) * s;
        v[j] = (m[i][j] + m[j][i]) * s;
        v[k] = (m[i][k] + m[k][i]) * s;
        q.x = v[0]; q.y = v[1]; q.z = v[2];
    }
    q.Normalize();
}
} // namespace

void Quat::SetMatrix(const Mat3x3& m) { QuatFromRotation(*this, m); }
void Quat::SetMatrix(const Mat4x4& m) { QuatFromRotation(*this, m); }

Quat::Quat(const Vec3f& from, const Vec3f& to)
{
    // For unit vectors, the cross product gives the axis and its length gives the sine of the
    // angle.
    Vec3f c = from ^ to;
    f32 s = c.GetNorm();
    // Parallel vectors, including opposite ones, and zero vectors have a vanishing cross product
    // and give QUAT_NULL.
    if (s < 1e-6f) { *this = QUAT_NULL; return; }
    // NOTE: |from ^ to| may round a hair above 1 for unit input; asin is held at 1 there.
    f64 sa = s > 1.0f ? 1.0 : (f64)s;
    // asin alone covers only 0 to 90 degrees; a negative dot product means the angle is obtuse, so
    // pi - asin is used.
    f64 angle = (from * to > 0.0f) ? std::asin(sa) : std::numbers::pi - std::asin(sa);
    w = (f32)std::cos(angle * 0.5);
    f32 sh = (f32)std::sin(angle * 0.5);
    // Dividing by s makes the axis unit length before it is scaled by sin(angle/2).
    x = c.x * sh / s;
    y = c.y * sh / s;
    z = c.z * sh / s;
}

// ---- Matrices ---------------------------------------------------------------------------
void Inverse(const Mat3x3& m, Mat3x3& out)
{
    Mat3x3 t;
    // The result is the transpose, which equals the inverse only when m is orthonormal.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.m[i][j] = m.m[j][i];
    // Built in a temporary, so out may be the same object as m.
    out = t;
}

void Mat4x4::SetTRS(const Vec3f& t, const Quat& r, const Vec3f& s)
{
    r.GetMatrix(*this);
    // Row i of the rotation is scaled by component i of s, which scales along the local axes.
    m[0][0] *= s.x; m[0][1] *= s.x; m[0][2] *= s.x;
    m[1][0] *= s.y; m[1][1] *= s.y; m[1][2] *= s.y;
    m[2][0] *= s.z; m[2][1] *= s.z; m[2][2] *= s.z;
    m[3][0] = t.x; m[3][1] = t.y; m[3][2] = t.z; m[3][3] = 1.0f;
}

bool Inverse2(const Mat4x4& src, Mat4x4& out)
{
    const auto& m = src.m;
    // Cofactors of the upper 3x3, already laid out transposed, so multiplying them by 1/det gives
    // its inverse.
    f32 c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    f32 c01 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    f32 c02 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    f32 c10 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    f32 c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    f32 c12 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    f32 c20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    f32 c21 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    f32 c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    f32 det = m[0][0] * c00 + m[0][1] * c10 + m[0][2] * c20;
    f32 inv = 1.0f / det;
    const f32 tx = m[3][0], ty = m[3][1], tz = m[3][2];
    // A zero determinant makes inv infinite or NaN. In that case the 3x3 part becomes identity,
    // only the translation is negated, and false is returned.
    if (!(std::fabs(inv) < INFINITY)) {
        out.SetIdentity();
        out.m[3][0] = -tx; out.m[3][1] = -ty; out.m[3][2] = -tz;
        return false;
    }
    Mat4x4 r;
    r.m[0][0] = c00 * inv; r.m[0][1] = c01 * inv; r.m[0][2] = c02 * inv; r.m[0][3] = 0.0f;
    r.m[1][0] = c10 * inv; r.m[1][1] = c11 * inv; r.m[1][2] = c12 * inv; r.m[1][3] = 0.0f;
    r.m[2][0] = c20 * inv; r.m[2][1] = c21 * inv; r.m[2][2] = c22 * inv; r.m[2][3] = 0.0f;
    // The new translation is -t times the inverted 3x3, which undoes the source translation for
    // row vectors; the source's last column is not read.
    r.m[3][0] = -(tx * r.m[0][0] + ty * r.m[1][0] + tz * r.m[2][0]);
    r.m[3][1] = -(tx * r.m[0][1] + ty * r.m[1][1] + tz * r.m[2][1]);
    r.m[3][2] = -(tx * r.m[0][2] + ty * r.m[1][2] + tz * r.m[2][2]);
    r.m[3][3] = 1.0f;
    out = r;
    return true;
}

// ---- Look-at builders -------------------------------------------------------------------
void BuildLookAtMatrix(const Vec3f& dir, const Vec3f& up, Mat4x4& out)
{
    Vec3f side = dir ^ up;
    // When dir and up are parallel there is no side vector, so the x axis is used.
    if (std::fabs(side.x) < 1e-6f && std::fabs(side.y) < 1e-6f && std::fabs(side.z) < 1e-6f)
        side = Vec3f(1.0f, 0.0f, 0.0f);
    else
        side.Normalize();
    // dir is used as given, so the rows are orthonormal only for a unit-length dir.
    Vec3f newUp = side ^ dir;
    out.m[0][0] = side.x;  out.m[0][1] = side.y;  out.m[0][2] = side.z;  out.m[0][3] = 0.0f;
    out.m[1][0] = newUp.x; out.m[1][1] = newUp.y; out.m[1][2] = newUp.z; out.m[1][3] = 0.0f;
    out.m[2][0] = dir.x;   out.m[2][1] = dir.y;   out.m[2][2] = dir.z;   out.m[2][3] = 0.0f;
    out.m[3][0] = 0.0f;    out.m[3][1] = 0.0f;    out.m[3][2] = 0.0f;    out.m[3][3] = 1.0f;
}

void BuildLookAtRotation(const Vec3f& dir, const Vec3f& up, Quat& out)
{
    Vec3f h(dir.x, 0.0f, dir.z);
    // q1 turns about up by the heading of dir in the xz plane; a dir pointing straight up or down
    // has no heading and gives QUAT_NULL.
    if (h.x * h.x + h.z * h.z < 1e-6f) { out = QUAT_NULL; return; }
    h.Normalize();
    // NOTE: the arc-cosine arguments are held in [-1, 1]: the fast normalisation can round
    // a hair past -1, which would give NaN.
    f32 a1 = ACos(Clamp(h.z, -1.0f, 1.0f));
    // The sign of the heading follows which side of the z axis h lies on, measured around up.
    if (up * (Vec3f(0.0f, 0.0f, 1.0f) ^ h) < 0.0f) a1 = -a1;
    Quat q1(a1, up);
    // q2 tilts the heading onto dir, about the axis perpendicular to both h and up.
    f32 a2 = ACos(Clamp(h * dir, -1.0f, 1.0f));
    Vec3f axis = h ^ up;
    Quat q2;
    // When h and up are parallel there is no such axis, so up is used.
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) {
        q2 = Quat(a2, up);
    } else {
        axis.Normalize();
        if (axis * (h ^ dir) < 0.0f) a2 = -a2;
        q2 = Quat(a2, axis);
    }
    out = q2 * q1;
}

// ---- Slerp ------------------------------------------------------------------------------
Quat Slerp(Quat& a, Quat& b, f32 t)
{
    f32 d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    d = Clamp(d, -1.0f, 1.0f);
    // A negative dot product means the two are more than 90 degrees apart in 4D. Negating b gives
    // the same rotation by the shorter path, and the caller sees this because b is a reference.
    if (d < 0.0f) {
        d = -d;
        b.w = -b.w; b.x = -b.x; b.y = -b.y; b.z = -b.z;
    }
    f32 angle = (f32)std::acos((f64)d);
    // Equal quaternions return b directly, which also avoids dividing by sin 0.
    if (angle == 0.0f) return b;
    f32 k = 1.0f / Sin(angle);
    f32 s0 = Sin((1.0f - t) * angle);
    f32 s1 = Sin(t * angle);
    Quat r((a.w * s0 + b.w * s1) * k, (a.x * s0 + b.x * s1) * k,
           (a.y * s0 + b.y * s1) * k, (a.z * s0 + b.z * s1) * k);
    r.Normalize();
    return r;
}
