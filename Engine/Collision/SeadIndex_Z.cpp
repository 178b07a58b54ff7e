/*
 * Indexes patches by an oriented box split into m_Counts voxels, and answers which patches a
 * sphere or a segment reaches. Each voxel names a run of patch indices in m_PatchIndices. ToBox
 * brings points into box space measured from the box centre; RayCast and the clipping shift them
 * by half the size to corner coordinates. A query clears every mark and then marks voxels, and
 * each voxel sets the bits of its patches in m_Marked once. GetIndexList then hands out the set
 * bits in ascending order, over as many calls as the caller's buffer needs.
 */
#include "Collision/SeadIndex_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Names this index in load failure reports.
const char* const WHO = "SeadIndex";

// Voxel range [first, end) of one axis for a coordinate span; false when nothing is inside.
// NOTE: an axis of size 0 (a flat box) would divide by zero: it is met only by a span that
// reaches its plane, and then whole.
bool AxisRange(f32 c, f32 radius, s32 n, f32 size, s32& first, s32& end)
{
    if (!(size > 0.0f)) {
        if (c - radius > 0.0f || c + radius < 0.0f) return false;
        first = 0;
        end = n;
        return n > 0;
    }
    // Coordinates are measured from the box centre, so adding n / 2 gives voxel units from the low
    // face. With n = 4, size 8, c = 1 and radius 1: lo = floor(0 + 2) = 2 and hi = ceil(1 + 2) =
    // 3, so the voxels [2, 3).
    const f32 lo = std::floor((c - radius) * (f32)n / size + (f32)n / 2.0f);
    const f32 hi = std::ceil((c + radius) * (f32)n / size + (f32)n / 2.0f);
    // The negated comparisons also reject a NaN.
    if (!(hi >= 0.0f) || !(lo < (f32)n)) return false;
    first = lo < 0.0f ? 0 : (s32)lo;
    end = hi > (f32)n ? n : (s32)hi;
    return true;
}

} // namespace

SeadIndex_Z::SeadIndex_Z() : m_CellSize(0.0f, 0.0f, 0.0f), m_Origin(0.0f, 0.0f, 0.0f), m_Counts(0, 0, 0),
                             m_Size(0.0f, 0.0f, 0.0f)
{
    // Identity axes hold until Load reads the box's own.
    m_Axes[0] = Vec3f(1.0f, 0.0f, 0.0f);
    m_Axes[1] = Vec3f(0.0f, 1.0f, 0.0f);
    m_Axes[2] = Vec3f(0.0f, 0.0f, 1.0f);
}

SeadIndex_Z::~SeadIndex_Z() { Clear(); }

void SeadIndex_Z::Clear()
{
    m_Voxels.Flush();
    m_PatchIndices.Flush();
    m_Marked.SetSize(0);
    // A cursor of -1 makes GetIndexList return nothing until a query runs.
    m_Cursor = -1;
    m_Counts = Vec3i(0, 0, 0);
}

bool SeadIndex_Z::Load(void** ppData)
{
    Clear();
    auto refuse = [&](const char* why) {
        SceneLoadFail_Z(ppData, WHO, why);
        Clear();
        return false;
    };
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    // A false answer from SceneLoadCheckCount_Z for n entries of VOXEL_SIZE bytes refuses the
    // record before the array is sized.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, VOXEL_SIZE, WHO, "voxel")) return refuse("truncated");
    if (n > 0x7FFFFFFFu / 2) return refuse("too many voxels");
    m_Voxels.SetSize((int)n);
    for (SeadVoxel_Z& v : m_Voxels) {
        Sys_Z::Read(ppData, v.m_First);
        Sys_Z::Read(ppData, v.m_Count);
        Sys_Z::Read(ppData, v.m_Mark);
        // The stored mark is read only to keep the record position: every voxel starts unmarked.
        v.m_Mark = 0;
    }
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 2, WHO, "patch index")) return refuse("truncated");
    m_PatchIndices.SetSize((int)n);
    for (short& p : m_PatchIndices) Sys_Z::Read(ppData, p);
    u32 bits = 0;
    Sys_Z::Read(ppData, bits);
    // At most 0x8000 patches are allowed; the bit array is sized to exactly bits, and every patch
    // index is checked against it below.
    if (SceneLoadFailed_Z() || bits > 0x8000u) return refuse("bad bit count");
    // 64 bits give 64 / 32 + 1 = 3 words, one more than the bits fill.
    const u32 words = bits / 32 + 1;
    if (!SceneLoadCheckCount_Z(ppData, words, 4, WHO, "bit word")) return refuse("truncated");
    m_Marked.SetSize((s32)bits);
    Sys_Z::Skip(ppData, words * 4u);     // the stored words are only the initial marks: cleared by each query
    Sys_Z::Read(ppData, m_Unused);
    Sys_Z::Read(ppData, m_CellSize);
    Sys_Z::Read(ppData, m_Origin);
    for (Vec3f& a : m_Axes) Sys_Z::Read(ppData, a);
    Sys_Z::Read(ppData, m_Counts.x);
    Sys_Z::Read(ppData, m_Counts.y);
    Sys_Z::Read(ppData, m_Counts.z);
    Sys_Z::Read(ppData, m_Size);
    if (SceneLoadFailed_Z()) return refuse("truncated header");

    const Vec3i& c = m_Counts;
    // The product is taken in 64 bits, so large counts cannot wrap into a match with the voxel
    // count.
    if (c.x < 0 || c.y < 0 || c.z < 0 || (s64)c.x * c.y * c.z != (s64)m_Voxels.GetSize()) {
        return refuse(SceneLoadWhy_Z("%d voxels for counts %d x %d x %d", m_Voxels.GetSize(), c.x, c.y, c.z));
    }
    for (s32 i = 0; i < m_Voxels.GetSize(); ++i) {
        const SeadVoxel_Z& v = m_Voxels[i];
        // Each voxel's run must lie inside m_PatchIndices, and each index below that, inside the
        // bit array; MarkVoxel relies on both and reads and sets them with no range test.
        if (v.m_First < 0 || v.m_Count < 0 || v.m_First + v.m_Count > m_PatchIndices.GetSize()) {
            return refuse(SceneLoadWhy_Z("voxel %d lists indices %d to %d of %d", i, v.m_First, v.m_First + v.m_Count,
                                         m_PatchIndices.GetSize()));
        }
    }
    for (s32 i = 0; i < m_PatchIndices.GetSize(); ++i)
        if (m_PatchIndices[i] < 0 || (u32)m_PatchIndices[i] >= bits) {
            return refuse(SceneLoadWhy_Z("patch index %d is outside the %u patches", m_PatchIndices[i], bits));
        }
    return true;
}

Vec3f SeadIndex_Z::ToBox(const Vec3f& p) const
{
    // Projects the offset from m_Origin onto each axis (Vec3f * Vec3f is the dot product), giving
    // coordinates from the box centre.
    const Vec3f d = p - m_Origin;
    return Vec3f(d * m_Axes[0], d * m_Axes[1], d * m_Axes[2]);
}

Vec3f SeadIndex_Z::ToBoxDir(const Vec3f& d) const { return Vec3f(d * m_Axes[0], d * m_Axes[1], d * m_Axes[2]); }

void SeadIndex_Z::ClearMarks()
{
    for (SeadVoxel_Z& v : m_Voxels) v.m_Mark = 0;
    m_Marked.ClearAllBits();
    // Cursor 0 starts GetIndexList at the first bit.
    m_Cursor = 0;
}

void SeadIndex_Z::MarkVoxel(s32 x, s32 y, s32 z)
{
    if (x < 0 || y < 0 || z < 0 || x >= m_Counts.x || y >= m_Counts.y || z >= m_Counts.z) return;
    const s32 i = GetVoxelIndex(x, y, z);
    if (i < 0 || i >= m_Voxels.GetSize()) return;
    SeadVoxel_Z& v = m_Voxels[i];
    // An already marked voxel is skipped, so each run is walked at most once per query.
    if (v.m_Mark) return;
    v.m_Mark = 1;
    for (s32 k = v.m_First; k < v.m_First + v.m_Count; ++k) m_Marked.SetBit(m_PatchIndices[k]);
}

void SeadIndex_Z::SetZone(const Vec3f& center, f32 radius)
{
    // Marks are cleared first, so a sphere that misses the box leaves an empty result rather than
    // the previous query's.
    ClearMarks();
    const Vec3f c = ToBox(center);
    s32 fx, ex, fy, ey, fz, ez;
    if (!AxisRange(c.x, radius, m_Counts.x, m_Size.x, fx, ex)) return;
    if (!AxisRange(c.y, radius, m_Counts.y, m_Size.y, fy, ey)) return;
    if (!AxisRange(c.z, radius, m_Counts.z, m_Size.z, fz, ez)) return;
    for (s32 y = fy; y < ey; ++y)
        for (s32 z = fz; z < ez; ++z)
            for (s32 x = fx; x < ex; ++x) MarkVoxel(x, y, z);
}

u8 SeadIndex_Z::IsIntersect(const Segment_Z& seg) const
{
    // Runs a slab test of the centred box against the ray from the segment origin along its
    // direction. seg.m_Length is not read, and a box wholly behind the origin (tmax < 0) is
    // missed.
    const Vec3f P = ToBox(seg.m_Origin);
    const Vec3f D = ToBoxDir(seg.m_Direction);
    const Vec3f h = m_Size * 0.5f;
    if (D.x == 0.0f && (P.x < -h.x || P.x > h.x)) return 0;
    if (D.y == 0.0f && (P.y < -h.y || P.y > h.y)) return 0;
    // For a box of zero depth (h.z 0), this test on z is skipped.
    if (h.z != 0.0f && D.z == 0.0f && (P.z < -h.z || P.z > h.z)) return 0;
    f32 tmin = -1e10f, tmax = 1e10f;
    // NOTE: an axis the line runs across without moving along it passed the test above and
    // gives no slab (no division by zero).
    auto slab = [&](f32 p, f32 d, f32 half) {
        if (d == 0.0f) return true;
        f32 t1 = (-half - p) / d, t2 = (half - p) / d;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1;
        if (t2 < tmax) tmax = t2;
        return !(tmin > tmax || tmax < 0.0f);
    };
    if (!slab(P.x, D.x, h.x) || !slab(P.z, D.z, h.z)) return 0;
    // A box of no height is decided by the x and z slabs alone.
    if (h.y == 0.0f) return 1;
    return slab(P.y, D.y, h.y) ? 1 : 0;
}

unsigned long SeadIndex_Z::OutCode(const Vec3f& p) const
{
    // Works in corner coordinates, where each axis is inside on [0, size]; each axis sets at most
    // one of its two bits.
    unsigned long code = 0;
    if (p.x < 0.0f) code |= OUT_X0;
    else if (p.x > m_Size.x) code |= OUT_X1;
    if (p.y < 0.0f) code |= OUT_Y0;
    else if (p.y > m_Size.y) code |= OUT_Y1;
    if (p.z < 0.0f) code |= OUT_Z0;
    else if (p.z > m_Size.z) code |= OUT_Z1;
    return code;
}

void SeadIndex_Z::ClipLineX(Vec3f& point, const Vec3f& other, unsigned long& outcode) const
{
    // Moves the point along the line to each plane its outcode names, x, then y, then z.
    auto toPlane = [&](int axis, f32 plane) {
        f32* p = &point.x;
        const f32* o = &other.x;
        const f32 span = o[axis] - p[axis];
        if (span == 0.0f) return;
        const f32 k = (plane - p[axis]) / span;
        for (int i = 0; i < 3; ++i) p[i] = (i == axis) ? plane : p[i] + (o[i] - p[i]) * k;
        outcode = OutCode(point);
    };
    // The outcode is recomputed after each move, so a later axis is tested at the moved point.
    // With a point at x = -2 and the other end at x = 2, k = 0.5 moves it halfway, to x = 0.
    if (outcode & (OUT_X0 | OUT_X1)) toPlane(0, (outcode & OUT_X0) ? 0.0f : m_Size.x);
    if (outcode & (OUT_Y0 | OUT_Y1)) toPlane(1, (outcode & OUT_Y0) ? 0.0f : m_Size.y);
    if (outcode & (OUT_Z0 | OUT_Z1)) toPlane(2, (outcode & OUT_Z0) ? 0.0f : m_Size.z);
}

u8 SeadIndex_Z::ClipLine(Vec3f& a, Vec3f& b) const
{
    unsigned long ca = OutCode(a), cb = OutCode(b);
    // Both ends beyond the same face mean the line misses the box; both inside leaves nothing to
    // clip.
    if (ca & cb) return 0;
    if (!ca && !cb) return 1;
    const Vec3f a0 = a;
    if (ca) ClipLineX(a, b, ca);
    // b is clipped toward the unmoved a0, so both clips stay on the original line. A line passing
    // outside past an edge can leave clipped ends still outside and still returns 1.
    if (cb) ClipLineX(b, a0, cb);
    return 1;
}

void SeadIndex_Z::VoxelTrace(const Vec3i& s, const Vec3f& f, const Vec3i& delta, const Vec3f& v)
{
    // Walks from voxel s, one face crossing per step, for |delta.x| + |delta.y| + |delta.z| steps,
    // marking each voxel met and then the last one; delta (2, 1, 0) marks four voxels.
    const s32 step[3] = {delta.x > 0 ? 1 : (delta.x < 0 ? -1 : 0), delta.y > 0 ? 1 : (delta.y < 0 ? -1 : 0),
                         delta.z > 0 ? 1 : (delta.z < 0 ? -1 : 0)};
    const s32 count = std::abs(delta.x) + std::abs(delta.y) + std::abs(delta.z);
    const f32 dir[3] = {v.x, v.y, v.z};
    f32 inv[3];
    for (int k = 0; k < 3; ++k) inv[k] = (step[k] && dir[k] != 0.0f) ? 1.0f / dir[k] : 0.0f;
    // p is the position inside the current voxel, in [0, 1] per axis, starting at f; dir is the
    // direction in voxel units.
    f32 p[3] = {f.x, f.y, f.z};
    s32 cur[3] = {s.x, s.y, s.z};
    for (s32 n = 0; n < count; ++n) {
        MarkVoxel(cur[0], cur[1], cur[2]);
        int best = -1;
        f32 bestT = 0.0f;
        for (int k = 0; k < 3; ++k) {
            if (!step[k]) continue;
            // NOTE: an axis the walk must cross but the direction does not move along (a
            // cell size too small to count) gets an endless parameter, never a division by 0.
            const f32 t = inv[k] == 0.0f ? 3.4e38f : (step[k] > 0 ? (1.0f - p[k]) * inv[k] : -p[k] * inv[k]);
            // The axis with the smallest parameter is the face reached first; on a tie, the lower
            // axis is kept.
            if (best < 0 || t < bestT) {
                best = k;
                bestT = t;
            }
        }
        if (best < 0) break;
        // The other axes advance by the same parameter, and the crossed axis restarts at the face
        // it entered: 0 going up, 1 going down.
        for (int k = 0; k < 3; ++k)
            if (k != best) p[k] += bestT * dir[k];
        p[best] = step[best] > 0 ? 0.0f : 1.0f;
        cur[best] += step[best];
    }
    MarkVoxel(cur[0], cur[1], cur[2]);
}

u8 SeadIndex_Z::RayCast(const Segment_Z& seg)
{
    ClearMarks();
    const Vec3f half = m_Size * 0.5f;
    // Adding half the size moves both ends to corner coordinates for OutCode and the voxel
    // arithmetic.
    Vec3f a = ToBox(seg.m_Origin) + half;
    Vec3f b = ToBox(seg.m_Origin + seg.m_Direction * seg.m_Length) + half;
    if (!ClipLine(a, b)) return 0;
    const Vec3f ab = a - b;
    // A clipped segment shorter than 1e-6 on every axis marks nothing and returns 0.
    if (Abs(ab.x) < 1e-6f && Abs(ab.y) < 1e-6f && Abs(ab.z) < 1e-6f) return 0;
    Vec3f d = b - a;
    d.Normalize();
    auto perCell = [](f32 c, f32 cell) { return Abs(cell) > 1e-6f ? c / cell : 0.0f; };
    // The direction divided by the cell size, then normalised, gives the walk's direction in voxel
    // units; a zero cell size gives 0 on that axis.
    Vec3f v(perCell(d.x, m_CellSize.x), perCell(d.y, m_CellSize.y), perCell(d.z, m_CellSize.z));
    if (v.GetNorm2() > 1e-4f) v.Normalize();
    // NOTE: a point left outside past a corner by the clipping starts the walk at most one
    // voxel outside the box, so the walk stays as long as the box is wide.
    auto voxel = [&](f32 c, f32 cell, s32 n) {
        const f32 k = perCell(c, cell);
        // Below -1 or NaN gives -1, above n gives n, and between -1 and 0 truncation gives 0. With
        // cell 2, a.x = 5 gives k = 2.5, so voxel 2.
        return !(k >= -1.0f) ? -1 : (k > (f32)n ? n : (s32)k);
    };
    const Vec3i s(voxel(a.x, m_CellSize.x, m_Counts.x), voxel(a.y, m_CellSize.y, m_Counts.y),
                  voxel(a.z, m_CellSize.z, m_Counts.z));
    Vec3i e(voxel(b.x, m_CellSize.x, m_Counts.x), voxel(b.y, m_CellSize.y, m_Counts.y),
            voxel(b.z, m_CellSize.z, m_Counts.z));
    auto clampTo = [](s32 x, s32 n) { return x < 0 ? 0 : (x > n - 1 ? n - 1 : x); };
    // Only the end voxel is clamped into [0, n - 1]; the start may be -1 or n.
    e = Vec3i(clampTo(e.x, m_Counts.x), clampTo(e.y, m_Counts.y), clampTo(e.z, m_Counts.z));
    // Fraction within the start voxel: a.x = 5 in voxel 2 of size 2 gives (5 - 4) / 2 = 0.5.
    const Vec3f f(perCell(a.x - (f32)s.x * m_CellSize.x, m_CellSize.x), perCell(a.y - (f32)s.y * m_CellSize.y, m_CellSize.y),
                  perCell(a.z - (f32)s.z * m_CellSize.z, m_CellSize.z));
    VoxelTrace(s, f, Vec3i(e.x - s.x, e.y - s.y, e.z - s.z), v);
    return 1;
}

s16 SeadIndex_Z::GetIndexList(short* buffer, s16 capacity)
{
    // Fills buffer with up to capacity marked patch indices in ascending order. m_Cursor keeps the
    // place, so a later call continues where this one stopped. It becomes -1 after the last bit,
    // and every further call then returns 0 until the next query.
    if (m_Cursor < 0) return 0;
    s16 written = 0;
    while (written < capacity) {
        const s32 bit = m_Marked.FindFirstBit(1, m_Cursor);
        if (bit < 0) {
            m_Cursor = -1;
            break;
        }
        buffer[written++] = (short)bit;
        m_Cursor = bit + 1;
    }
    return written;
}
