// The shape tests: spheres, cylinders, boxes, strips and patch grids against segments,
// spheres and swept spheres, folded into nearest-hit records and contact lists.
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/PolySolver_Z.h"
#include "Render/Node_Z.h"

const s32 CubeIndex[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {0, 3, 7, 4}, {6, 5, 4, 7}, {6, 7, 3, 2}, {6, 2, 1, 5}};
const s32 CubeEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const Vec3f CubeNormal[3] = {Vec3f(0.0f, 1.0f, 0.0f), Vec3f(1.0f, 0.0f, 0.0f), Vec3f(0.0f, 0.0f, 1.0f)};

namespace {

const Vec3f UP(0.0f, 1.0f, 0.0f);

// The nearest-hit rule: an empty record or a strictly nearer hit.
inline bool Accepts(const ColLineResult_Z& r, f32 t) { return !r.m_HasHit || t < r.m_Distance; }

inline void Write(ColLineResult_Z& r, f32 t, const Vec3f& point, const Vec3f& normal, u64 flags)
{
    r.m_HasHit = 1;
    r.m_Distance = t;
    r.m_Point = point;
    r.m_Normal = normal;
    r.m_CollisionFlag = flags;
}

// Applies the rule to a primitive report; true when it replaced the record.
inline bool Fold(ColLineResult_Z& r, const CollisionReport_Z& rep, u64 flags)
{
    if (!Accepts(r, rep.m_Distance)) return false;
    Write(r, rep.m_Distance, rep.m_Point, rep.m_Normal, flags);
    return true;
}

inline void AddContact(ColSphereResultArray_Z& list, const Vec3f& point, f32 distance, const Vec3f& normal, u64 flags)
{
    ColSphereResult_Z c;            // node null: the conversion stamps it
    c.m_Point = point;
    c.m_Distance = distance;
    c.m_Normal = normal;
    c.m_CollisionFlag = flags;
    list.Add(c);
}

// v / |v|, or the fallback for a vector without direction.
Vec3f UnitOr(const Vec3f& v, const Vec3f& fallback)
{
    const f32 len = v.GetNorm();
    return len > 0.0f ? v * (1.0f / len) : fallback;
}

void BoxCorners(const Box_Z& box, Vec4f p[8])
{
    for (int k = 0; k < 8; ++k) {
        const Vec3f v = box.m_Mat * CubePoint[k];
        p[k] = Vec4f(v.x, v.y, v.z, 1.0f);
    }
}

inline Vec3f V3(const Vec4f& v) { return Vec3f(v.x, v.y, v.z); }

// The corners of strip triangle i in the order of the parity flag.
inline void StripTri(const Vec3f* pts, const u16* idx, s32 i, char parity, Vec4f& a, Vec4f& b, Vec4f& c)
{
    a = Vec4f(pts[idx[i]]);
    if ((i & 1) == parity) {
        b = Vec4f(pts[idx[i + 1]]);
        c = Vec4f(pts[idx[i + 2]]);
    } else {
        b = Vec4f(pts[idx[i + 2]]);
        c = Vec4f(pts[idx[i + 1]]);
    }
}

// The rounded rim around the cap circle of a cylinder frame (rows X, axis, Y, origin).
bool RimHit(const Capsule_Z& cap, const Mat4x4& frame, f32 R, ColLineResult_Z& result, u64 flags)
{
    Mat4x4 inv;
    Inverse2(frame, inv);
    const Capsule_Z local = inv * cap;
    s32 count = 0;
    f64 hits[4] = {0.0, 0.0, 0.0, 0.0};
    if (!inttor(local.m_Origin, local.m_Direction, R, cap.m_Radius, cap.m_Radius, &count, hits)) return false;
    // NOTE: the first entry of the exchanged roots is often not the nearest one (a sweep
    // through the rim's tube gets its far side): the nearest root within the sweep is the
    // contact. The roots the solver found sit at the exchanged places i ^ 1.
    f64 nearest = -1.0;
    for (s32 i = 0; i < 4; ++i) {
        if ((i ^ 1) >= count) continue;
        const f64 h = hits[i];
        if (h > 0.0 && h < (f64)cap.m_Length && (nearest < 0.0 || h < nearest)) nearest = h;
    }
    const f32 t = (f32)nearest;
    if (!(nearest > 0.0) || !Accepts(result, t)) return false;
    const Vec3f cl = local.m_Origin + local.m_Direction * t;
    // NOTE: the ring point is taken along the horizontal direction of the centre made unit
    // in the torus plane, so that it lies on the ring and the normal runs from the ring to
    // the centre also when the centre is off the rim's plane.
    Vec3f ring(cl.x, 0.0f, cl.z);
    ring = UnitOr(ring, Vec3f(1.0f, 0.0f, 0.0f)) * R;
    const Vec3f n = frame.MulWithoutTrans(UnitOr(cl - ring, UP));
    Write(result, t, cap.m_Origin + cap.m_Direction * t, n, flags);
    return true;
}

// Moving-sphere ties go to the first answer in order: each goes through the rule.
struct SweepFold {
    ColLineResult_Z& result;
    u64 flags;
    u8 any = 0;
    void operator()(u8 hit, const CollisionReport_Z& rep)
    {
        if (hit && Fold(result, rep, flags)) any = 1;
    }
};

} // namespace

f32 NodeScale(const Mat4x4& w) { return Vec3f(w.m[0][0], w.m[1][0], w.m[2][0]).GetNorm(); }

// ================================================================ spheres

u8 SegmentVSSphere(const Segment_Z& seg, const Sphere_Z& sphere, ColLineResult_Z& result, u64 flags)
{
    const Vec3f& o = seg.m_Origin;
    const Vec3f& d = seg.m_Direction;
    const Vec3f& c = sphere.m_Center;
    const f32 r2 = sphere.m_Radius * sphere.m_Radius;
    const f32 s = (c - o) * d;
    const Vec3f q = o + d * s;
    const f32 delta2 = (q - c).GetNorm2();
    if (delta2 > r2) return 0;
    const f32 t = s - Sqrt(r2 - delta2);
    if (!(t > 0.0f && t < seg.m_Length)) return 0;
    if (!Accepts(result, t)) return 0;
    const Vec3f p = o + d * t;
    Write(result, t, p, UnitOr(p - c, -d), flags);
    return 1;
}

namespace {
// The contact of two spheres, false when they do not overlap strictly.
bool SphereContact(const Sphere_Z& query, const Sphere_Z& volume, Vec3f& point, f32& distance, Vec3f& normal)
{
    const Vec3f D = query.m_Center - volume.m_Center;
    const f32 sum = query.m_Radius + volume.m_Radius;
    const f32 d2 = D.GetNorm2();
    if (!(d2 < sum * sum)) return false;
    const f32 len = d2 * InvSqrtFast(d2);
    // NOTE: concentric spheres have no direction between them: the contact is taken on top.
    normal = len > 0.0f ? D * (1.0f / len) : UP;
    point = volume.m_Center + normal * volume.m_Radius;
    distance = len - volume.m_Radius;
    return true;
}
} // namespace

void SphereVSSphere(const Sphere_Z& query, const Sphere_Z& volume, ColSphereResultArray_Z& list, u64 flags)
{
    Vec3f p, n;
    f32 dist;
    if (SphereContact(query, volume, p, dist, n)) AddContact(list, p, dist, n, flags);
}

void SphereVSSphere(const Sphere_Z& query, const Sphere_Z& volume, ColLineResult_Z& result, u64 flags)
{
    Vec3f p, n;
    f32 dist;
    if (SphereContact(query, volume, p, dist, n) && Accepts(result, dist)) Write(result, dist, p, n, flags);
}

void MovingSphereVSSphere(const Capsule_Z& cap, const Sphere_Z& volume, ColLineResult_Z& result, u64 flags)
{
    const Vec3f& o = cap.m_Origin;
    const Vec3f& d = cap.m_Direction;
    const Vec3f& c = volume.m_Center;
    const f32 rho = volume.m_Radius + cap.m_Radius;
    const f32 rho2 = rho * rho;
    const f32 s = (c - o) * d;
    if (s < 0.0f) return;                       // the volume lies behind the start
    const Vec3f q = o + d * s;
    const f32 delta2 = (q - c).GetNorm2();
    if (delta2 > rho2) return;
    if ((c - o).GetNorm2() < rho2) {            // overlapping at the start: written whatever it held
        Write(result, 0.0f, o, o == c ? UP : UnitOr(o - c, UP), flags);
        return;
    }
    const f32 t = s - Sqrt(rho2 - delta2);
    if (!(t < cap.m_Length) || !Accepts(result, t)) return;
    const Vec3f centre = o + d * t;
    Write(result, t, centre, UnitOr(centre - c, -d), flags);
}

// ================================================================ cylinders

u8 SegmentVSCylindre(const Segment_Z& seg, const Cylindre_Z& cyl, ColLineResult_Z& result, u64 flags)
{
    CollisionReport_Z rep;
    return SegmentVsCylindre(seg, cyl, rep) && Fold(result, rep, flags) ? 1 : 0;
}

void SphereVSCylindre(const Sphere_Z& sphere, const Cylindre_Z& cyl, ColSphereResultArray_Z& list, u64 flags)
{
    CollisionReport_Z rep;
    if (SphereVsCylindre(sphere, cyl, rep)) AddContact(list, rep.m_Point, rep.m_Distance, rep.m_Normal, flags);
}

u8 SphereVSCylindre(const Sphere_Z& sphere, const Cylindre_Z& cyl, ColLineResult_Z& result, u64 flags)
{
    CollisionReport_Z rep;
    return SphereVsCylindre(sphere, cyl, rep) && Fold(result, rep, flags) ? 1 : 0;
}

u8 MovingSphereVSCylindre(const Capsule_Z& cap, const Cylindre_Z& cyl, ColLineResult_Z& result, u64 flags)
{
    const Vec3f& o = cap.m_Origin;
    const Vec3f& d = cap.m_Direction;
    const f32 L = cap.m_Length, r = cap.m_Radius;
    const Vec3f& B = cyl.m_Origin;
    const Vec3f& a = cyl.m_Direction;
    const f32 h = cyl.m_Length, R = cyl.m_Radius;
    const Vec3f T = B + a * h;

    // 1. The sweep across the axis.
    const Vec3f o1 = o - a * ((o - B) * a);
    const Vec3f e = o + d * L;
    const Vec3f e1 = e - a * ((e - B) * a);
    const Segment_Z across(o1, e1);
    const Vec3f& w = across.m_Direction;
    const f32 lambda = across.m_Length;
    const f32 q = (B - o1) * w;
    const Vec3f D = (o1 + w * q) - B;
    const f32 grown2 = (R + r) * (R + r);
    if (D.GetNorm2() > grown2) return 0;

    // 2. The cap the sweep faces, moved out by r.
    const f32 v = d * a;
    if (v > 0.0f) {
        const f32 k = (o - B) * a;
        if (k + r < 0.0f) {
            const f32 t = -(k + r) / v;
            const Vec3f c = o + d * t;
            if (t > 0.0f && t < L && (c - (B - a * r)).GetNorm2() < R * R && Accepts(result, t)) {
                Write(result, t, c, -a, flags);
                return 1;
            }
        }
    } else if (v < 0.0f) {                      // NOTE: no cap for a sweep across the axis
        const f32 k = (o - T) * a;
        if (k - r > 0.0f) {
            const f32 t = -(k - r) / v;
            const Vec3f c = o + d * t;
            if (t > 0.0f && t < L && (c - (T + a * r)).GetNorm2() < R * R && Accepts(result, t)) {
                Write(result, t, c, a, flags);
                return 1;
            }
        }
    }

    // 3. The side grown by r (a sweep along the axis has no projected travel: no side).
    if (lambda > 0.0f) {
        const f32 q1 = q - Sqrt(grown2 - D.GetNorm2());
        const f32 t = q1 * L / lambda;
        if (t > 0.0f && t < L) {
            const Vec3f c = o + d * t;
            const f32 k = (c - B) * a;
            if (k > 0.0f && k < h && Accepts(result, t)) {
                Write(result, t, c, UnitOr(o1 + w * q1 - B, -d), flags);
                return 1;
            }
        }
    }

    // 4. The rims: tori around the cap circles, in a frame whose y axis is the axis.
    Vec3f X = a ^ Vec3f(0.0f, 0.0f, 1.0f);
    if (X.GetNorm() < 1e-6f) X = UnitOr(a ^ Vec3f(1.0f, 0.0f, 0.0f), Vec3f(1.0f, 0.0f, 0.0f));
    else X = X * (1.0f / X.GetNorm());
    const Vec3f Y = X ^ a;
    Mat4x4 frame;
    frame.m[0][0] = X.x; frame.m[0][1] = X.y; frame.m[0][2] = X.z; frame.m[0][3] = 0.0f;
    frame.m[1][0] = a.x; frame.m[1][1] = a.y; frame.m[1][2] = a.z; frame.m[1][3] = 0.0f;
    frame.m[2][0] = Y.x; frame.m[2][1] = Y.y; frame.m[2][2] = Y.z; frame.m[2][3] = 0.0f;
    frame.m[3][0] = B.x; frame.m[3][1] = B.y; frame.m[3][2] = B.z; frame.m[3][3] = 1.0f;
    const bool base = RimHit(cap, frame, R, result, flags);
    frame.m[3][0] = T.x; frame.m[3][1] = T.y; frame.m[3][2] = T.z;
    if (RimHit(cap, frame, R, result, flags)) return 1;
    return base ? 1 : 0;
}

// ================================================================ boxes

u8 SegmentVSBox(const Segment_Z& seg, const Box_Z& box, ColLineResult_Z& result, u64 flags)
{
    Vec4f p[8];
    BoxCorners(box, p);
    CollisionReport_Z rep;
    for (const auto& f : CubeIndex)
        if (SegmentVsQuad(seg, V3(p[f[0]]), V3(p[f[1]]), V3(p[f[2]]), V3(p[f[3]]), rep) && Fold(result, rep, flags))
            return 1;
    return 0;
}

u8 SphereVSBox(const Sphere_Z& sphere, const Box_Z& box, ColSphereResultArray_Z& list, u64 flags)
{
    Vec4f p[8];
    BoxCorners(box, p);
    CollisionReport_Z rep;
    u8 any = 0;
    for (const auto& f : CubeIndex)
        if (SphereVsQuad(sphere, p[f[0]], p[f[1]], p[f[2]], p[f[3]], rep)) {
            AddContact(list, rep.m_Point, rep.m_Distance, rep.m_Normal, flags);
            any = 1;
        }
    return any;
}

u8 SphereVSBox(const Sphere_Z& sphere, const Box_Z& box, ColLineResult_Z& result, u64 flags)
{
    Vec4f p[8];
    BoxCorners(box, p);
    CollisionReport_Z rep;
    for (const auto& f : CubeIndex)
        if (SphereVsQuad(sphere, p[f[0]], p[f[1]], p[f[2]], p[f[3]], rep) && Fold(result, rep, flags)) return 1;
    return 0;
}

u8 MovingSphereVSBox(const Capsule_Z& cap, const Box_Z& box, ColLineResult_Z& result, u64 flags)
{
    Vec4f p[8];
    BoxCorners(box, p);
    CollisionReport_Z rep;
    SweepFold fold{result, flags};
    for (const Vec4f& v : p) fold(MovingSphereVSVertex(cap, v, rep), rep);
    for (const auto& e : CubeEdge) fold(MovingSphereVSEdge(cap, p[e[0]], p[e[1]], rep), rep);
    for (const auto& f : CubeIndex) fold(MovingSphereVSQuad(cap, p[f[0]], p[f[1]], p[f[2]], p[f[3]], rep), rep);
    return fold.any;
}

// ================================================================ strips

u8 SphereVSStrip(const Sphere_Z& sphere, const Vec3f* points, const u16* idx, s32 nbTris, char parity,
                 ColSphereResultArray_Z& list, u64 flags)
{
    u8 any = 0;
    CollisionReport_Z rep;
    Vec4f a, b, c;
    for (s32 i = 0; i < nbTris; ++i) {
        StripTri(points, idx, i, parity, a, b, c);
        if (!SphereVsTri(sphere, a, b, c, rep)) continue;
        AddContact(list, rep.m_Point, rep.m_Distance, rep.m_Normal, flags);
        any = 1;
    }
    return any;
}

void MovingSphereVSStrip(const Capsule_Z& cap, const Vec3f* points, const u16* idx, s32 nbTris, char parity,
                         ColLineResult_Z& result, u64 flags)
{
    if (nbTris <= 0) return;
    CollisionReport_Z rep;
    SweepFold fold{result, flags};
    for (s32 i = 0; i < nbTris + 2; ++i) fold(MovingSphereVSVertex(cap, Vec4f(points[idx[i]]), rep), rep);
    for (s32 i = 0; i < nbTris; ++i) {
        const Vec4f p0(points[idx[i]]), p1(points[idx[i + 1]]), p2(points[idx[i + 2]]);
        fold(MovingSphereVSEdge(cap, p0, p1, rep), rep);
        fold(MovingSphereVSEdge(cap, p0, p2, rep), rep);
    }
    // The edge between the strip's last two points, which no pair above covers.
    fold(MovingSphereVSEdge(cap, Vec4f(points[idx[nbTris]]), Vec4f(points[idx[nbTris + 1]]), rep), rep);
    Vec4f a, b, c;
    for (s32 i = 0; i < nbTris; ++i) {
        StripTri(points, idx, i, parity, a, b, c);
        fold(MovingSphereVSTri(cap, a, b, c, rep), rep);
    }
}

// ================================================================ patch grids

namespace {

struct PatchGrid {
    const Vec4f* g;
    s32 n;
    const Vec4f& P(s32 i, s32 j) const { return g[j * (n + 1) + i]; }
    const Vec4f& Normal(s32 i, s32 j, s32 k) const { return g[(n + 1) * (n + 1) + 2 * (j * n + i) + k]; }
};

// Calls f(a, b, c, normal, i, j) on each present triangle, cells in row-major order, T1 then T2.
template <class F>
void ForPatchTris(const PatchGrid& pg, F f)
{
    for (s32 j = 0; j < pg.n; ++j)
        for (s32 i = 0; i < pg.n; ++i) {
            const Vec4f& n1 = pg.Normal(i, j, 0);
            if (n1.w != 0.0f) f(pg.P(i, j), pg.P(i, j + 1), pg.P(i + 1, j), n1, i, j);
            const Vec4f& n2 = pg.Normal(i, j, 1);
            if (n2.w != 0.0f) f(pg.P(i + 1, j), pg.P(i, j + 1), pg.P(i + 1, j + 1), n2, i, j);
        }
}

// The nearest rule on a report: the first hit always, later ones when strictly nearer.
inline bool FoldReport(CollisionReport_Z& into, bool has, const CollisionReport_Z& rep)
{
    if (has && !(rep.m_Distance < into.m_Distance)) return false;
    into.m_Point = rep.m_Point;
    into.m_Distance = rep.m_Distance;
    into.m_Normal = rep.m_Normal;
    return true;
}

// The coordinates (s, t) of p in the triangle o, o + e1, o + e2 (p = o + e1 s + e2 t, taken
// in the triangle's plane), kept inside the triangle.
void TriangleCoords(const Vec3f& p, const Vec4f& o, const Vec4f& to1, const Vec4f& to2, f32& s, f32& t)
{
    const Vec3f e1 = V3(to1) - V3(o), e2 = V3(to2) - V3(o), w = p - V3(o);
    const f32 a = e1 * e1, b = e1 * e2, c = e2 * e2, d = w * e1, e = w * e2;
    const f32 det = a * c - b * b;
    s = t = 0.0f;
    if (det > 0.0f) {
        s = (c * d - b * e) / det;
        t = (a * e - b * d) / det;
    }
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (s + t > 1.0f) {
        const f32 k = 1.0f / (s + t);
        s *= k;
        t *= k;
    }
}

} // namespace

void GetCollisionSphereVsPatch(const Sphere_Z& sphere, const Vec4f* grid, ColSphereResultArray_Z& list, s32 n,
                               u64 flags)
{
    CollisionReport_Z rep;
    ForPatchTris(PatchGrid{grid, n}, [&](const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& nrm, s32, s32) {
        if (SphereVsTriAndNormal(sphere, a, b, c, nrm, rep))
            AddContact(list, rep.m_Point, rep.m_Distance, rep.m_Normal, flags);
    });
}

u8 GetCollisionLineVsPatch(const Segment_Z& seg, const Vec4f* grid, CollisionReport_Z& report, s32 n)
{
    bool has = false;
    CollisionReport_Z rep;
    const PatchGrid pg{grid, n};
    ForPatchTris(pg, [&](const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& nrm, s32 i, s32 j) {
        if (!SegmentVsTriAndNormal(seg, a, b, c, nrm, rep) || !FoldReport(report, has, rep)) return;
        // The hit point's place in its triangle as patch coordinates: column i + fs, row
        // j + ft, read back by the surface from the same two triangles of the cell.
        f32 fs, ft;
        if (&a == &pg.P(i, j)) {     // T1 starts at the cell's own corner, T2 at the next column
            // T1: P = P(i, j) + (P(i+1, j) - P(i, j)) fs + (P(i, j+1) - P(i, j)) ft.
            TriangleCoords(rep.m_Point, a, c, b, fs, ft);
        } else {
            // T2: P = P(i+1, j+1) + (P(i, j+1) - P(i+1, j+1)) (1 - fs) + (P(i+1, j) - P(i+1, j+1)) (1 - ft).
            TriangleCoords(rep.m_Point, pg.P(i + 1, j + 1), b, a, fs, ft);
            fs = 1.0f - fs;
            ft = 1.0f - ft;
        }
        report.m_U = ((f32)i + fs) / (f32)n;
        report.m_V = ((f32)j + ft) / (f32)n;
        has = true;
    });
    return has ? 1 : 0;
}

u8 GetCollisionMovingSphereVsPatch(const Capsule_Z& cap, const Vec4f* grid, CollisionReport_Z& report, s32 n)
{
    const PatchGrid pg{grid, n};
    bool has = false;
    CollisionReport_Z rep;
    auto take = [&](u8 hit) {
        if (hit && FoldReport(report, has, rep)) has = true;
    };
    for (s32 k = 0; k < (n + 1) * (n + 1); ++k) take(MovingSphereVSVertex(cap, grid[k], rep));
    for (s32 i = 0; i < n; ++i) take(MovingSphereVSEdge(cap, pg.P(i, 0), pg.P(i + 1, 0), rep));
    for (s32 j = 0; j < n; ++j) {
        take(MovingSphereVSEdge(cap, pg.P(0, j), pg.P(0, j + 1), rep));
        for (s32 i = 0; i < n; ++i) {
            take(MovingSphereVSEdge(cap, pg.P(i + 1, j), pg.P(i + 1, j + 1), rep));
            take(MovingSphereVSEdge(cap, pg.P(i, j + 1), pg.P(i + 1, j + 1), rep));
            take(MovingSphereVSEdge(cap, pg.P(i + 1, j), pg.P(i, j + 1), rep));
        }
    }
    ForPatchTris(pg, [&](const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& nrm, s32, s32) {
        take(MovingSphereVSTriAndNormal(cap, a, b, c, nrm, rep));
    });
    return has ? 1 : 0;
}

// ================================================================ back to world space

namespace {
inline void ToWorld(Vec3f& point, f32& distance, Vec3f& normal, const Mat4x4& w, const Mat3x3& g, f32 s)
{
    point = w * point;
    normal = g * normal;
    distance = distance * s;
}
} // namespace

void UpdateLocalCollisionLine(ColLineResult_Z* results, s32 count, Node_Z* node)
{
    const Mat4x4& w = *node->GetWorldMatrix();
    const Mat3x3& g = node->GetRotInWorld();
    const f32 s = NodeScale(w);
    for (s32 i = 0; i < count; ++i) {
        ToWorld(results[i].m_Point, results[i].m_Distance, results[i].m_Normal, w, g, s);
        results[i].m_pNode = node;
    }
}

u8 FoldLocalLineResult(const ColLineResult_Z& local, Node_Z* node, Object_Z* object, ObjectDatas_Z* data,
                       ColLineResult_Z& result)
{
    if (!local.m_HasHit) return 0;
    const Mat4x4& w = *node->GetWorldMatrix();
    const f32 distance = local.m_Distance * NodeScale(w);
    if (result.m_HasHit && !(result.m_Distance > distance)) return 0;
    result.m_HasHit = 1;
    result.m_pNode = node;
    result.m_pObject = object;
    result.m_pObjectDatas = data;
    result.m_Distance = distance;
    result.m_Point = w * local.m_Point;
    result.m_Normal = node->GetRotInWorld() * local.m_Normal;
    result.m_CollisionFlag = local.m_CollisionFlag;
    result.m_Element = local.m_Element;
    return 1;
}

ColLineResult_Z EmptyLineResult()
{
    ColLineResult_Z r;
    r.m_Element = -1;
    r.m_Distance = 0.0f;
    r.m_U = r.m_V = 0.0f;
    r.m_VolumeCrossing = 0;
    return r;
}

u8 UpdateLocalCollisionSphereSA(ColSphereResultArray_Z& list, s32 first, Node_Z* node)
{
    const Mat4x4& w = *node->GetWorldMatrix();
    const Mat3x3& g = node->GetRotInWorld();
    const f32 s = NodeScale(w);
    auto convert = [&](ColSphereResult_Z& c) {
        ToWorld(c.m_Point, c.m_Distance, c.m_Normal, w, g, s);
        c.m_pNode = node;
    };
    constexpr s32 LAST = 127;
    // Full before the object's tests: its contacts all went to slot 127.
    if (first == LAST + 1 && list.GetSize() == LAST + 1 && list[LAST].m_pNode == nullptr) {
        convert(list[LAST]);
        return 1;
    }
    if (first >= list.GetSize()) return 0;
    for (s32 i = first; i < list.GetSize(); ++i) convert(list[i]);
    return 1;
}
