// Closed-form polynomial roots in f64 and the line-torus intersection.
#include "Collision/PolySolver_Z.h"
#include <cmath>

namespace {

inline bool IsZero(f64 x) { return x > -POLY_EPSILON && x < POLY_EPSILON; }

// NOTE: the cube root is taken in f64, not in single precision: its rounding made the
// quartic's resolvent root miss by 1e-7 of its size, enough to turn a zero square root
// negative and lose every root of a sweep that meets a thin cylinder's rim.
f64 Cbrt(f64 x) { return std::cbrt(x); }

constexpr f64 PI_OVER_3 = (f64)1.0471975803f;

} // namespace

s32 SolveQuadric(const f64 c[3], f64 s[2])
{
    // x^2 + 2px + q = 0
    const f64 p = c[1] / (2 * c[2]);
    const f64 q = c[0] / c[2];
    const f64 D = p * p - q;
    if (IsZero(D)) {
        s[0] = -p;
        return 1;
    }
    if (D < 0) return 0;
    const f64 sqrtD = std::sqrt(D);
    s[0] = sqrtD - p;
    s[1] = -sqrtD - p;
    return 2;
}

s32 SolveCubic(const f64 c[4], f64 s[3])
{
    // x^3 + Ax^2 + Bx + C = 0, then x = y - A/3 gives y^3 + 3py + 2q = 0.
    const f64 A = c[2] / c[3];
    const f64 B = c[1] / c[3];
    const f64 C = c[0] / c[3];
    const f64 sqA = A * A;
    const f64 p = 1.0 / 3 * (-1.0 / 3 * sqA + B);
    const f64 q = 1.0 / 2 * (2.0 / 27 * A * sqA - 1.0 / 3 * A * B + C);
    const f64 cbp = p * p * p;
    const f64 D = q * q + cbp;
    s32 num;
    if (IsZero(D)) {
        if (IsZero(q)) {
            s[0] = 0;
            num = 1;
        } else {
            const f64 u = Cbrt(-q);
            s[0] = 2 * u;
            s[1] = -u;
            num = 2;
        }
    } else if (D < 0) {
        const f64 phi = 1.0 / 3 * std::acos(-q / std::sqrt(-cbp));
        const f64 t = 2 * std::sqrt(-p);
        s[0] = t * std::cos(phi);
        s[1] = -t * std::cos(phi + PI_OVER_3);
        s[2] = -t * std::cos(phi - PI_OVER_3);
        num = 3;
    } else {
        const f64 sqrtD = std::sqrt(D);
        s[0] = Cbrt(sqrtD - q) - Cbrt(sqrtD + q);
        num = 1;
    }
    const f64 sub = 1.0 / 3 * A;
    for (s32 i = 0; i < num; ++i) s[i] -= sub;
    return num;
}

s32 SolveQuartic(const f64 c[5], f64 s[4])
{
    // x^4 + Ax^3 + Bx^2 + Cx + D = 0, then x = y - A/4 gives y^4 + py^2 + qy + r = 0.
    const f64 A = c[3] / c[4];
    const f64 B = c[2] / c[4];
    const f64 C = c[1] / c[4];
    const f64 D = c[0] / c[4];
    const f64 sqA = A * A;
    const f64 p = -3.0 / 8 * sqA + B;
    const f64 q = 1.0 / 8 * sqA * A - 1.0 / 2 * A * B + C;
    const f64 r = -3.0 / 256 * sqA * sqA + 1.0 / 16 * sqA * B - 1.0 / 4 * A * C + D;
    f64 coeffs[4];
    s32 num;
    if (IsZero(r)) {
        // y(y^3 + py + q) = 0
        coeffs[0] = q;
        coeffs[1] = p;
        coeffs[2] = 0;
        coeffs[3] = 1;
        num = SolveCubic(coeffs, s);
        s[num++] = 0;
    } else {
        // The resolvent cubic, then two quadrics from one of its roots.
        coeffs[0] = 1.0 / 2 * r * p - 1.0 / 8 * q * q;
        coeffs[1] = -r;
        coeffs[2] = -1.0 / 2 * p;
        coeffs[3] = 1;
        SolveCubic(coeffs, s);
        const f64 z = s[0];
        f64 u = z * z - r;
        f64 v = 2 * z - p;
        if (IsZero(u)) u = 0;
        else if (u > 0) u = std::sqrt(u);
        else return 0;
        if (IsZero(v)) v = 0;
        else if (v > 0) v = std::sqrt(v);
        else return 0;
        coeffs[0] = z - u;
        coeffs[1] = q < 0 ? -v : v;
        coeffs[2] = 1;
        num = SolveQuadric(coeffs, s);
        coeffs[0] = z + u;
        coeffs[1] = q < 0 ? v : -v;
        coeffs[2] = 1;
        num += SolveQuadric(coeffs, s + num);
    }
    const f64 sub = 1.0 / 4 * A;
    for (s32 i = 0; i < num; ++i) s[i] -= sub;
    // NOTE: two Newton steps on the quartic itself polish each root: the factorisation loses
    // digits when roots crowd together. A step that would move a root far is not taken.
    for (s32 i = 0; i < num; ++i)
        for (s32 k = 0; k < 2; ++k) {
            const f64 x = s[i];
            const f64 f = (((c[4] * x + c[3]) * x + c[2]) * x + c[1]) * x + c[0];
            const f64 df = ((4.0 * c[4] * x + 3.0 * c[3]) * x + 2.0 * c[2]) * x + c[1];
            if (df == 0.0) break;
            const f64 next = x - f / df;
            if (!(std::fabs(next - x) < 0.1 * (1.0 + std::fabs(x)))) break;
            s[i] = next;
        }
    return num;
}

s32 inttor(Vec3f base, Vec3f dir, f32 R, f32 rp, f32 rn, s32* count, f64 hits[4])
{
    // NOTE: the ray starts at its point nearest the torus centre and the problem is scaled to
    // a unit major radius (never below a twentieth of the minor ones), set up in f64: from a
    // far start, or in the units of a thin cylinder beside a large sphere, the coefficients in
    // single precision lost the roots of sweeps that graze or cross the rim.
    const f64 ex = dir.x, ey = dir.y, ez = dir.z;
    const f64 shift = -(f64(base.x) * ex + f64(base.y) * ey + f64(base.z) * ez);
    const f64 minor = rp > rn ? rp : rn;
    f64 unit = R > 0.05f * minor ? f64(R) : 0.05 * f64(minor);
    if (!(unit > 0.0)) unit = 1.0;
    const f64 k = 1.0 / unit;
    const f64 bx = (base.x + ex * shift) * k, by = (base.y + ey * shift) * k, bz = (base.z + ez * shift) * k;
    const f64 Rk = R * k, rpk = rp * k, rnk = rn * k;

    const f64 rho = (rpk * rpk) / (rnk * rnk);
    const f64 a0 = 4.0 * Rk * Rk;
    const f64 b0 = Rk * Rk - rpk * rpk;
    const f64 f = 1.0 - ey * ey;
    const f64 l = 2.0 * (bx * ex + bz * ez);
    const f64 t = bx * bx + bz * bz;
    const f64 g = f + rho * ey * ey;
    const f64 q = a0 / (g * g);
    const f64 m = (l + 2.0 * rho * ey * by) / g;
    const f64 u = (t + rho * by * by + b0) / g;

    f64 c[5];
    c[4] = 1.0;
    c[3] = 2.0 * m;
    c[2] = m * m + 2.0 * u - q * f;
    c[1] = 2.0 * m * u - q * l;
    c[0] = u * u - q * t;
    *count = SolveQuartic(c, hits);
    for (s32 i = 0; i < *count; ++i) hits[i] = hits[i] * unit + shift;    // back to the caller's ray

    // The pairs are exchanged whatever the count (entries past it hold what they held).
    const f32 h0 = (f32)hits[0], h1 = (f32)hits[1], h2 = (f32)hits[2], h3 = (f32)hits[3];
    hits[0] = h1;
    hits[1] = h0;
    hits[2] = h3;
    hits[3] = h2;
    return *count != 0 ? 1 : 0;
}
