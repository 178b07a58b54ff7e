// Surface_Z: patch geometry (Bezier evaluation, texture-space directions) and the choice of
// tessellation levels from a patch's level bits.
#include "Geometry/Surface_Z.h"
#include "Anim/MaterialAnim_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Material_Z.h"
#include "Render/Renderer_Z.h"

namespace {

void RendererRange(long& lo, long& hi)
{
    lo = 1;
    hi = 6;
    if (Renderer_Z* r = gData.m_pRenderer) {
        lo = r->GetLowLodLevel();
        hi = r->GetHighLodLevel();
    }
}

bool LevelBit(long flags, long level) { return level >= 1 && level <= 8 && (flags & (0x10000L << (level - 1))); }

// a x + b y = d by the determinant; false when it is 0.
bool Solve2(const Vec2f& x, const Vec2f& y, const Vec2f& d, f32& a, f32& b)
{
    const f32 det = x.x * y.y - x.y * y.x;
    if (det == 0.0f) return false;
    a = (d.x * y.y - d.y * y.x) / det;
    b = (x.x * d.y - x.y * d.x) / det;
    return true;
}

} // namespace

Vec3f Surface_Z::PointFromControlPoint(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, f32 t)
{
    const Vec3f a = p3 - p0 + (p1 - p2) * 3.0f;
    const Vec3f b = p0 * 3.0f - p1 * 6.0f + p2 * 3.0f;
    const Vec3f c = (p1 - p0) * 3.0f;
    return ((a * t + b) * t + c) * t + p0;
}

Vec3f Surface_Z::DerivFromControlPoint(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, f32 t)
{
    const Vec3f a = p3 - p0 + (p1 - p2) * 3.0f;
    const Vec3f b = p0 * 3.0f - p1 * 6.0f + p2 * 3.0f;
    const Vec3f c = (p1 - p0) * 3.0f;
    return (a * (3.0f * t) + b * 2.0f) * t + c;
}

void Surface_Z::InitPatchSphere(const Patch& patch, Sphere_Z& out, const Vec3f* points) const
{
    Vec3f P[4][4];
    GetQuadPatchCtrlPoint(patch, P, points);
    out.Set(&P[0][0], 16);
}

void Surface_Z::UpdateCacheBSphere(DynArray_Z<PatchCache, 32, 1, 0>& caches, const Vec3f* points) const
{
    const s32 n = Min(caches.GetSize(), m_Patches.GetSize());
    for (s32 i = 0; i < n; ++i) InitPatchSphere(m_Patches[i], caches[i].m_Sphere, points);
}

Vec3f Surface_Z::GetPointAndTangentsFromUV(unsigned long patch, const Vec2f& uv, Vec3f& du, Vec3f& dv) const
{
    du = dv = VEC3F_NULL;
    if (patch >= (unsigned long)m_Patches.GetSize()) return VEC3F_NULL;
    Vec3f P[4][4];
    GetQuadPatchCtrlPoint(m_Patches[(int)patch], P);
    // Rows run along u (corner 0 toward corner 1), columns along v.
    Vec3f col[4], row[4];
    for (int r = 0; r < 4; ++r) row[r] = PointFromControlPoint(P[r][0], P[r][1], P[r][2], P[r][3], uv.x);
    for (int c = 0; c < 4; ++c) col[c] = PointFromControlPoint(P[0][c], P[1][c], P[2][c], P[3][c], uv.y);
    const Vec3f point = PointFromControlPoint(col[0], col[1], col[2], col[3], uv.x);
    du = DerivFromControlPoint(col[0], col[1], col[2], col[3], uv.x);
    dv = DerivFromControlPoint(row[0], row[1], row[2], row[3], uv.y);
    return point;
}

bool Surface_Z::GetPatchTexCoords(const Patch& patch, Vec2f (&out)[4])
{
    MaterialAnim_Z* anim = patch.m_Material;
    Material_Z* m = anim ? (Material_Z*)anim->GetMaterial() : nullptr;
    for (int i = 0; i < 4; ++i) out[i] = patch.m_UVs[i];
    if (!m) return true;
    const Mat3x3& t = m->GetTMatrix();
    for (int i = 0; i < 4; ++i) {
        const Vec2f& p = patch.m_UVs[i];
        out[i] = Vec2f(p.x * t.m[0][0] + p.y * t.m[1][0] + t.m[2][0], p.x * t.m[0][1] + p.y * t.m[1][1] + t.m[2][1]);
    }
    return true;
}

Vec3f Surface_Z::GetMapVector(unsigned long patch, const Vec2f& direction, const Vec2f& uv)
{
    if (patch >= (unsigned long)m_Patches.GetSize()) return VEC3F_NULL;
    Vec3f Tu, Tv;
    GetPointAndTangentsFromUV(patch, uv, Tu, Tv);
    Vec2f T[4];
    GetPatchTexCoords(m_Patches[(int)patch], T);
    const f32 u = uv.x, v = uv.y;
    // Partial derivatives of the bilinear map of the corner coordinates.
    const Vec2f Su = (T[1] - T[0]) * (1.0f - v) + (T[2] - T[3]) * v;
    const Vec2f Sv = (T[3] - T[0]) * (1.0f - u) + (T[2] - T[1]) * u;
    f32 a = 0.0f, b = 0.0f;
    // NOTE: a degenerate texture map (determinant 0) gives the null vector, not a division by 0.
    if (!Solve2(Su, Sv, direction, a, b)) return VEC3F_NULL;
    const Vec3f d = Tu * a + Tv * b;
    const f32 n2 = d.GetNorm2();
    return n2 > 0.0f ? d * InvSqrtFast(n2) : VEC3F_NULL;
}

s32 Surface_Z::GetMapAnimVector(unsigned long patch, const Vec2f&, Vec3f& out)
{
    if (patch >= (unsigned long)m_Patches.GetSize()) return 0;
    const Patch& p = m_Patches[(int)patch];
    MaterialAnim_Z* anim = p.m_Material;
    if (!anim || anim->GetOffsetTrack().GetNbKeys() == 0) return 0;
    Vec2f d;
    anim->GetOffsetTrack().GetDerivate(anim->GetTime(), d);
    d = Vec2f(-d.x, -d.y);
    Vec3f P[4][4];
    GetQuadPatchCtrlPoint(p, P);
    const Vec3f c0 = P[0][0], c1 = P[0][3], c2 = P[3][3];
    const Vec2f D1 = p.m_UVs[1] - p.m_UVs[0], D2 = p.m_UVs[2] - p.m_UVs[0];
    f32 a = 0.0f, b = 0.0f;
    // NOTE: corners with a degenerate texture map give no direction (0), not a division by 0.
    if (!Solve2(D1, D2, d, a, b)) return 0;
    out = (c1 - c0) * a + (c2 - c0) * b;
    return 1;
}

void Surface_Z::GetMinMaxLodFromFlag(long flags, long& min, long& max)
{
    long lo, hi;
    RendererRange(lo, hi);
    min = max = -1;
    for (long i = 0; i < hi; ++i) {
        if (min == -1 && LevelBit(flags, lo + i)) min = lo + i;
        if (max == -1 && LevelBit(flags, hi - i)) max = hi - i;
        if (min > 0 && max > 0) break;
    }
}

long Surface_Z::GetLodFromFlag(long flags, long level)
{
    long lo, hi;
    RendererRange(lo, hi);
    long min, max;
    GetMinMaxLodFromFlag(flags, min, max);
    long L = min;
    if (hi != lo) L = min + (level - lo) * (max - min) / (hi - lo);
    const long L0 = L;
    long d = -1, k = 1;
    // Probes alternate below and above the first guess with growing distance; the walk ends
    // at either end of the range with the level asked for. NOTE: bounded by the range's size
    // so a probe stuck inside it cannot loop for ever.
    for (int guard = 0; !LevelBit(flags, L); ++guard) {
        if (L == lo || L == hi || guard > 64) return level;
        L = L + k * d;
        d = -d;
        ++k;
        L = Clamp(L, lo, hi);
    }
    (void)L0;
    return Clamp(L, lo, hi);
}
