// GxMtx.cpp: the matrix helpers, in the console's 3x4 and 4x4 layouts.
#include "Mtx.h"
#include <cmath>
#include <cstring>

extern "C" void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 n, f32 f)
{
    // Half the vertical field of view, in radians, because the cotangent of the half-angle scales
    // y. For example, fovY 90 gives angle pi/4, so cot is 1 and x is scaled by 1/aspect.
    const f32 angle = fovY * 0.5f * 3.14159265358979323846f / 180.0f;
    const f32 cot = 1.0f / std::tan(angle);
    // Zeroing first means that only the entries set below are non-zero.
    std::memset(m, 0, sizeof(Mtx44));
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    const f32 tmp = 1.0f / (f - n);
    // With w' = -z, eye depth -n maps to z/w = -1 and eye depth -f maps to 0.
    m[2][2] = -n * tmp;
    m[2][3] = -(f * n) * tmp;
    m[3][2] = -1.0f;
}

extern "C" void C_MTXFrustum(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f)
{
    std::memset(m, 0, sizeof(Mtx44));
    const f32 rl = 1.0f / (r - l), tb = 1.0f / (t - b), fn = 1.0f / (f - n);
    m[0][0] = 2 * n * rl;
    m[0][2] = (r + l) * rl;
    m[1][1] = 2 * n * tb;
    m[1][2] = (t + b) * tb;
    m[2][2] = -n * fn;
    m[2][3] = -(f * n) * fn;
    m[3][2] = -1.0f;
}

extern "C" void C_MTXOrtho(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f)
{
    // As with the other projections, the bottom row here is 0 0 0 1, so w stays 1.
    std::memset(m, 0, sizeof(Mtx44));
    const f32 rl = 1.0f / (r - l), tb = 1.0f / (t - b), fn = 1.0f / (f - n);
    m[0][0] = 2.0f * rl;
    m[0][3] = -(r + l) * rl;
    m[1][1] = 2.0f * tb;
    m[1][3] = -(t + b) * tb;
    // Eye depth -n maps to -1 and eye depth -f maps to 0, the same range as the perspective
    // matrices.
    m[2][2] = -1.0f * fn;
    m[2][3] = -f * fn;
    m[3][3] = 1.0f;
}

extern "C" void PSMTXIdentity(Mtx m)
{
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

extern "C" void PSMTXCopy(const Mtx src, Mtx dst)
{
    // Nothing is copied when src and dst are the same matrix.
    if (src != dst) std::memmove(dst, src, sizeof(Mtx));
}

extern "C" void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab)
{
    // Building the result in a temporary lets ab be the same matrix as a or b.
    Mtx t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            f32 v = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            // Each matrix is affine with an implied bottom row of 0 0 0 1, so only the translation
            // column picks up a's own translation.
            if (c == 3) v += a[r][3];
            t[r][c] = v;
        }
    }
    std::memcpy(ab, t, sizeof(Mtx));
}

extern "C" void PSMTXScale(Mtx m, f32 xS, f32 yS, f32 zS)
{
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = xS; m[1][1] = yS; m[2][2] = zS;
}

extern "C" void PSMTXTrans(Mtx m, f32 xT, f32 yT, f32 zT)
{
    PSMTXIdentity(m);
    m[0][3] = xT; m[1][3] = yT; m[2][3] = zT;
}

static f32 Det3(const Mtx m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]);
}

extern "C" u32 PSMTXInverse(const Mtx src, Mtx inv)
{
    const f32 det = Det3(src);
    // Only an exact zero is rejected, and inv is then left unchanged.
    if (det == 0.0f) return 0;
    const f32 d = 1.0f / det;
    Mtx t;
    // The adjugate of the 3x3 part, scaled by 1/det.
    t[0][0] = (src[1][1] * src[2][2] - src[2][1] * src[1][2]) * d;
    t[0][1] = -(src[0][1] * src[2][2] - src[2][1] * src[0][2]) * d;
    t[0][2] = (src[0][1] * src[1][2] - src[1][1] * src[0][2]) * d;
    t[1][0] = -(src[1][0] * src[2][2] - src[2][0] * src[1][2]) * d;
    t[1][1] = (src[0][0] * src[2][2] - src[2][0] * src[0][2]) * d;
    t[1][2] = -(src[0][0] * src[1][2] - src[1][0] * src[0][2]) * d;
    t[2][0] = (src[1][0] * src[2][1] - src[2][0] * src[1][1]) * d;
    t[2][1] = -(src[0][0] * src[2][1] - src[2][0] * src[0][1]) * d;
    t[2][2] = (src[0][0] * src[1][1] - src[1][0] * src[0][1]) * d;
    // The new translation is the negated inverse 3x3 part applied to the old translation.
    for (int r = 0; r < 3; ++r) t[r][3] = -(t[r][0] * src[0][3] + t[r][1] * src[1][3] + t[r][2] * src[2][3]);
    std::memcpy(inv, t, sizeof(Mtx));
    return 1;
}

extern "C" u32 PSMTXInvXpose(const Mtx src, Mtx invX)
{
    Mtx inv;
    if (!PSMTXInverse(src, inv)) return 0;
    for (int r = 0; r < 3; ++r) {
        // The transposed 3x3 inverse, with the translation column cleared.
        for (int c = 0; c < 3; ++c) invX[r][c] = inv[c][r];
        invX[r][3] = 0.0f;
    }
    return 1;
}
