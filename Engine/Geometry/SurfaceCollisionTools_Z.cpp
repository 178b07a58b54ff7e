// Surface_Z: the patch slots and edge lengths
// Patch surfaces: the tessellated patch slots of the collision caches, points on a patch from
// its patch coordinates and the arc length along the cling edges.
#include "Geometry/Surface_Z.h"
#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/SurfaceDatas_Z.h"
#include <cmath>

namespace {

// N segments per patch side: a slot holds (N + 1)² grid points followed by 2·N·N triangle normals.
constexpr s32 N = BaseColSurfaceCache_Z::NB_SEGS;

// a t^3 + b t^2 + c t + d of the curve through P0..P3.
void Cubic(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, Vec3f (&k)[4])
{
    // Power-basis coefficients of the Bezier curve. At t = 0 it gives p0; at t = 1 the terms sum
    // to p3.
    k[0] = -p0 + p1 * 3.0f - p2 * 3.0f + p3;
    k[1] = p0 * 3.0f - p1 * 6.0f + p2 * 3.0f;
    k[2] = (p1 - p0) * 3.0f;
    k[3] = p0;
}

inline Vec3f Horner(const Vec3f (&k)[4], f32 t) { return ((k[0] * t + k[1]) * t + k[2]) * t + k[3]; }

// Forward differences of a cubic at step h: value, first, second, third.
void Differences(const Vec3f (&k)[4], f32 h, Vec3f (&f)[4])
{
    // After m Steps, f[0] equals the cubic at t = m·h; with h = 1/N, N steps reach t = 1.
    const f32 h2 = h * h, h3 = h2 * h;
    f[0] = k[3];
    f[1] = k[0] * h3 + k[1] * h2 + k[2] * h;
    f[2] = k[0] * (6.0f * h3) + k[1] * (2.0f * h2);
    f[3] = k[0] * (6.0f * h3);
}

inline void Step(Vec3f (&f)[4])
{
    // The order matters: each sum uses the next difference before that difference is itself
    // updated.
    f[0] += f[1];
    f[1] += f[2];
    f[2] += f[3];
}

// The unit normal with its length in w; a degenerate one stays as it is with w = 0.
Vec4f TriNormal(const Vec3f& n)
{
    const f32 len = n.GetNorm();
    if (len > 1e-6f) return Vec4f(n.x / len, n.y / len, n.z / len, len);
    return Vec4f(n.x, n.y, n.z, 0.0f);
}

// A slot for a surface without its patch caches or a program without its caches.
Vec4f g_Scratch[BaseColSurfaceCache_Z::SLOT_SIZE];

} // namespace

// Evaluates the four column curves of the control net with forward differences. For each row it
// fits a cubic through the four current column values and steps it along j, then steps the columns
// on to the next row. Each grid cell then gets two normals, one for the triangle (A, C, B) and one
// for (B, C, D).
void Surface_Z::FillColCache(Vec4f* slot, const Patch& patch, const Vec3f* points)
{
    Vec3f P[4][4];
    GetQuadPatchCtrlPoint(patch, P, points);
    const f32 h = 1.0f / (f32)N;
    Vec3f cols[4][4];
    for (s32 c = 0; c < 4; ++c) {
        Vec3f k[4];
        Cubic(P[0][c], P[1][c], P[2][c], P[3][c], k);
        Differences(k, h, cols[c]);
    }
    for (s32 i = 0; i <= N; ++i) {
        Vec3f k[4], row[4];
        Cubic(cols[0][0], cols[1][0], cols[2][0], cols[3][0], k);
        Differences(k, h, row);
        for (s32 j = 0; j <= N; ++j) {
            slot[i * (N + 1) + j] = Vec4f(row[0]);
            Step(row);
        }
        for (auto& col : cols) Step(col);
    }
    Vec4f* normals = slot + (N + 1) * (N + 1);
    for (s32 i = 0; i < N; ++i)
        for (s32 j = 0; j < N; ++j) {
            const Vec3f A = slot[i * (N + 1) + j], B = slot[i * (N + 1) + j + 1];
            const Vec3f C = slot[(i + 1) * (N + 1) + j], D = slot[(i + 1) * (N + 1) + j + 1];
            normals[2 * (i * N + j)] = TriNormal((C - A) ^ (B - A));
            normals[2 * (i * N + j) + 1] = TriNormal((C - B) ^ (D - B));
        }
}

Vec4f* Surface_Z::GetCollisionPtr(u16 patch, const ObjectDatas_Z* data)
{
    if (patch >= m_Patches.GetSize()) {
        // A patch out of range gets a zeroed grid in the shared scratch slot.
        for (Vec4f& v : g_Scratch) v = Vec4f(0.0f, 0.0f, 0.0f, 0.0f);
        return g_Scratch;
    }
    SurfaceDatas_Z* sd = dynamic_cast<SurfaceDatas_Z*>(const_cast<ObjectDatas_Z*>(data));
    // A surface with moving points keeps its tessellation per instance, in the data-side cache,
    // built from the points cache when that has a slot.
    if ((m_Flags & OBJFLAG_GEOMETRY) && sd && patch < sd->GetPatchCaches().GetSize() && gData.m_pColSurfaceDatasCache) {
        ColSurfaceDatasCache_Z* cache = gData.m_pColSurfaceDatasCache;
        PatchCache& pc = sd->GetPatchCaches()[patch];
        if (pc.m_ColSlot != NO_SLOT) {
            // Moving the slot to the front keeps the next GetFreeEntry from reusing it.
            cache->MoveToFront(pc.m_ColSlot);
            return cache->GetSlot(pc.m_ColSlot);
        }
        const Vec3f* points = nullptr;
        PointsCache_Z* pointsCache = gData.m_pPointsCache;
        if (pointsCache && sd->GetCacheSlot() != PointsDatas_Z::NO_CACHE_SLOT) {
            pointsCache->MoveToFront(sd->GetCacheSlot());
            points = pointsCache->GetPoints(sd->GetCacheSlot());
        }
        // GetFreeEntry may take a slot held by another patch, whose owner is made to forget it
        // before the slot is refilled.
        const u16 slot = cache->GetFreeEntry(sd, patch);
        pc.m_ColSlot = slot;
        cache->MoveToFront(slot);
        FillColCache(cache->GetSlot(slot), m_Patches[patch], points);
        return cache->GetSlot(slot);
    }
    ColSurfaceCache_Z* cache = gData.m_pColSurfaceCache;
    if (!cache || patch >= m_PatchCaches.GetSize()) {
        // Without a cache, the patch is tessellated again into the scratch slot on every call, so
        // the result is overwritten by the next fallback.
        FillColCache(g_Scratch, m_Patches[patch], nullptr);
        return g_Scratch;
    }
    PatchCache& pc = m_PatchCaches[patch];
    if (pc.m_ColSlot != NO_SLOT) {
        cache->MoveToFront(pc.m_ColSlot);
        return cache->GetSlot(pc.m_ColSlot);
    }
    const u16 slot = cache->GetFreeEntry(this, patch);
    pc.m_ColSlot = slot;
    cache->MoveToFront(slot);
    FillColCache(cache->GetSlot(slot), m_Patches[patch], nullptr);
    return cache->GetSlot(slot);
}

Vec3f Surface_Z::GetLocalCoordFromPatchIdAndUV(ObjectDatas_Z* data, u32 patch, Vec2f uv)
{
    // Clamped so the u16 cast cannot wrap a large index onto a low patch.
    const Vec4f* slot = GetCollisionPtr(u16(patch > 0xFFFFu ? 0xFFFFu : patch), data);
    // Keeps s and t just under N, so floor gives at most N − 1 and j + 1, i + 1 stay inside the
    // grid. uv.x = 1 gives j = N − 1 and fs close to 1.
    const f32 top = (f32)N - 1e-4f;
    auto clampTo = [top](f32 x) { return x <= 0.0f ? 0.0f : (x >= top ? top : x); };
    // NOTE: coordinates that are not numbers take the patch's first corner.
    const f32 s = uv.x == uv.x ? clampTo(uv.x * (f32)N) : 0.0f;
    const f32 t = uv.y == uv.y ? clampTo(uv.y * (f32)N) : 0.0f;
    const s32 j = (s32)std::floor(s), i = (s32)std::floor(t);
    const f32 fs = s - (f32)j, ft = t - (f32)i;
    const Vec3f A = slot[i * (N + 1) + j], B = slot[i * (N + 1) + j + 1];
    const Vec3f C = slot[(i + 1) * (N + 1) + j], D = slot[(i + 1) * (N + 1) + j + 1];
    // Splits the cell along the B–C diagonal, like the triangles in FillColCache. fs 0.25 and ft
    // 0.5 lie on A's side and give A + 0.25(B − A) + 0.5(C − A).
    if (fs + ft < 1.0f) return A + (B - A) * fs + (C - A) * ft;
    return D + (C - D) * (1.0f - fs) + (B - D) * (1.0f - ft);
}

bool Surface_Z::GetEdgeCurve(const DynArray_Z<EdgeCol, 32, 1, 0>& list, s32 entry, Vec3f (&coef)[4],
                             const Mat4x4* m) const
{
    // Fails for an entry, edge or point index out of range, leaving coef partly or wholly unset.
    if (entry < 0 || entry >= list.GetSize()) return false;
    const u16 e = list[entry].m_Edge;
    if (e >= m_Edges.GetSize()) return false;
    const u16* ep = m_Edges[e].m_Points;
    Vec3f p[4];
    // Stored as start, end, first control, second control: the curve runs P0, P1, P2, P3.
    const s32 order[4] = {0, 2, 3, 1};
    for (s32 i = 0; i < 4; ++i) {
        const u16 k = ep[order[i]];
        if (k >= m_Points.GetSize()) return false;
        // Transforming the control points gives the transformed curve for any affine matrix, so
        // the curve is built directly in the target space.
        p[i] = m ? *m * m_Points[k] : m_Points[k];
    }
    Cubic(p[0], p[1], p[2], p[3], coef);
    return true;
}

// Walks the N chords, taking each chord's length off the remaining length until the rest falls
// inside one chord, and then interpolates t linearly there. A remainder of 0.3 in a 1.2 chord i
// gives t = (i − 1)/N + 0.25/N. A length past the end gives t = 1; a failed lookup gives 0 and
// leaves position unset.
f32 Surface_Z::GetEdgePosAndTFromLen(const Mat4x4& m, s32 edge, f32 length, Vec3f& position)
{
    Vec3f k[4];
    if (!GetEdgeCurve(m_ClingEdgeCols, edge, k, &m)) return 0.0f;
    f32 left = length;
    Vec3f prev = Horner(k, 0.0f);
    for (s32 i = 1; i <= N; ++i) {
        const Vec3f next = Horner(k, (f32)i / (f32)N);
        const f32 chord = (next - prev).GetNorm();
        if (chord > left) {
            const f32 t = (f32)(i - 1) / (f32)N + (left / chord) / (f32)N;
            position = Horner(k, t);
            return t;
        }
        left -= chord;
        prev = next;
    }
    position = Horner(k, 1.0f);
    return 1.0f;
}

// The inverse of the above: it sums the chords that end at or before t, plus the fraction of the
// chord holding t. A t of 0 or less gives 0, and a t above 1 gives the full chord length; the
// position is clamped only at the upper end.
f32 Surface_Z::GetEdgeLengthAndPosFromT(const Mat4x4& m, s32 edge, f32 t, Vec3f* position)
{
    Vec3f k[4];
    if (!GetEdgeCurve(m_ClingEdgeCols, edge, k, &m)) return 0.0f;
    f32 length = 0.0f;
    Vec3f prev = Horner(k, 0.0f);
    for (s32 i = 1; i <= N; ++i) {
        const f32 end = (f32)i / (f32)N;
        const Vec3f next = Horner(k, end);
        const f32 chord = (next - prev).GetNorm();
        if (end <= t) length += chord;
        else {
            const f32 part = (t - (f32)(i - 1) / (f32)N) * (f32)N;
            if (part > 0.0f) length += chord * part;
            break;
        }
        prev = next;
    }
    if (position) *position = Horner(k, t > 1.0f ? 1.0f : t);
    return length;
}
