// The primitive collision tests: segment, sphere and moving sphere against faces, edges,
// vertices, walls, cylinders, strips and boxes.
#include "Collision/CollisionTool_Z.h"

namespace {

const Vec3f UP(0.0f, 1.0f, 0.0f);

inline Vec3f V3(const Vec4f& v) { return Vec3f(v.x, v.y, v.z); }

// (B - A) ^ (C - A) in its expanded form.
Vec3f FaceNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c)
{
    return Vec3f(a.y * (b.z - c.z) + b.y * (c.z - a.z) + c.y * (a.z - b.z),
                 a.z * (b.x - c.x) + b.z * (c.x - a.x) + c.z * (a.x - b.x),
                 a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
}

// Twice the signed area of U, V, P projected on the face: >= 0 when P lies on the inner
// side of the edge from U to V.
inline f32 EdgeSide(const Vec3f& u, const Vec3f& v, const Vec3f& p, const Vec3f& n)
{
    return ((u - p) ^ (v - p)) * n;
}

// P passes every edge of the polygon (corners in order, closed).
bool Inside(const Vec3f* corners, int count, const Vec3f& p, const Vec3f& n, f32 tolerance)
{
    for (int i = 0; i < count; ++i)
        if (!(EdgeSide(corners[i], corners[(i + 1) % count], p, n) >= tolerance)) return false;
    return true;
}

// The unit normal of a face, false when its normal is not longer than the limit.
bool UnitFaceNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c, f32 limit, Vec3f& n)
{
    const Vec3f big = FaceNormal(a, b, c);
    const f32 len = big.GetNorm();
    if (!(len > limit)) return false;
    n = big * (1.0f / len);
    return true;
}

// v / |v|. NOTE: a zero vector has no direction; it gives the fallback instead of NaN.
Vec3f UnitOr(const Vec3f& v, const Vec3f& fallback)
{
    const f32 len = v.GetNorm();
    return len > 0.0f ? v * (1.0f / len) : fallback;
}

// ---- Segment against a face ----------------------------------------------------------------
// normalAtEnd: the given-normal member writes the normal only with the hit.
u8 SegmentVsFace(const Segment_Z& seg, const Vec3f* corners, int count, const Vec3f& n, bool normalAtEnd,
                 CollisionReport_Z& report)
{
    if (!normalAtEnd) report.m_Normal = n;
    const f32 d0 = n * (seg.m_Origin - corners[0]);
    if (!(d0 > 0.0f)) return 0;             // on or behind the plane: one-sided faces
    const f32 approach = n * seg.m_Direction;
    // NOTE: a segment that does not approach the plane (parallel, away, or of no length)
    // misses before the division.
    if (!(approach < 0.0f)) return 0;
    const f32 t = -d0 / approach;
    report.m_Distance = t;
    if (t < 0.0f || t > seg.m_Length) return 0;
    const Vec3f p = seg.m_Origin + seg.m_Direction * t;
    report.m_Point = p;
    if (!Inside(corners, count, p, n, COLTOOL_EDGE_TOLERANCE)) return 0;
    if (normalAtEnd) report.m_Normal = n;
    return 1;
}

// ---- Sphere against a face -----------------------------------------------------------------
// The first edge the projection fails hands the answer to SphereVsLine (face normal kept).
// overNN: the projection divides by n . n (the quad's form).
u8 SphereVsFace(const Sphere_Z& sphere, const Vec4f* corners, int count, const Vec3f& n, bool overNN, f32 tolerance,
                CollisionReport_Z& report)
{
    const Vec3f c = sphere.m_Center;
    const Vec3f a = V3(corners[0]);
    const f32 d0 = n * (c - a);
    if (!(d0 > 0.0f)) return 0;
    if (d0 > sphere.m_Radius) return 0;
    const Vec3f p = overNN ? c - n * (d0 / (n * n)) : c - n * d0;
    report.m_Point = p;
    for (int i = 0; i < count; ++i) {
        const Vec4f& u = corners[i];
        const Vec4f& v = corners[(i + 1) % count];
        if (!(EdgeSide(V3(u), V3(v), p, n) >= tolerance)) return SphereVsLine(sphere, u, v, report);
    }
    report.m_Distance = d0;
    return 1;
}

// ---- Moving sphere against a face ----------------------------------------------------------
u8 MovingSphereVsFace(const Capsule_Z& cap, const Vec3f* corners, int count, const Vec3f& n, bool normalWithHit,
                      CollisionReport_Z& report)
{
    if (!normalWithHit) report.m_Normal = n;
    const f32 v = cap.m_Direction * n;
    if (!(v < 0.0f)) return 0;              // parallel or moving away from the front
    const f32 dist = n * (cap.m_Origin - corners[0]);
    if (!(dist > 0.0f)) return 0;           // starting centre on or behind the plane
    if (dist <= cap.m_Radius) {
        if (!Inside(corners, count, cap.m_Origin, n, COLTOOL_EDGE_TOLERANCE)) return 0;
        report.m_Point = cap.m_Origin;
        report.m_Distance = 0.0f;
        if (normalWithHit) report.m_Normal = n;
        return 1;
    }
    const f32 t = (cap.m_Radius - dist) / v;
    report.m_Distance = t;
    if (t < 0.0f || t > cap.m_Length) return 0;
    const Vec3f centre = cap.m_Origin + cap.m_Direction * t;
    report.m_Point = centre;
    if (!Inside(corners, count, centre, n, COLTOOL_EDGE_TOLERANCE)) return 0;
    if (normalWithHit) report.m_Normal = n;
    return 1;
}

// ---- Moving sphere against an edge line ----------------------------------------------------
// bounded: the edge runs from a for length along u; otherwise it rises from a without end.
u8 MovingSphereVsLine(const Capsule_Z& cap, const Vec3f& a, const Vec3f& u, f32 length, bool bounded,
                      CollisionReport_Z& report)
{
    const Vec3f& o = cap.m_Origin;
    const f32 r = cap.m_Radius;
    const f32 s0 = (o - a) * u;
    const Vec3f o1 = o - u * s0;            // the start moved onto the plane across the edge
    const Vec3f e = o + cap.m_Direction * cap.m_Length;
    const Vec3f e1 = e - u * ((e - a) * u);
    Vec3f w = e1 - o1;
    const f32 lambda = w.GetNorm();
    if (lambda > 1e-6f) w = w * (1.0f / lambda);

    if ((o1 - a) * w > 0.0f) return 0;      // the sweep moves away from the line
    const f32 q = (a - o1) * w;
    const Vec3f f = o1 + w * q;
    const f32 f2 = (f - a).GetNorm2();
    if (f2 > r * r) return 0;               // the projected path passes farther than r
    const Vec3f radial = o1 - a;
    if (radial.GetNorm2() < r * r) {        // already within r of the line
        if (s0 < 0.0f || (bounded && s0 > length)) return 0;
        report.m_Point = o;
        report.m_Distance = 0.0f;
        // NOTE: a start centre on the line itself has no radial direction: the normal points
        // back along the sweep.
        report.m_Normal = UnitOr(radial, -cap.m_Direction);
        return 1;
    }
    // NOTE: a sweep parallel to the line (no projected travel) cannot reach it from outside:
    // a miss instead of a division by zero.
    if (lambda == 0.0f) return 0;
    const f32 q1 = q - Sqrt(r * r - f2);
    const f32 t = q1 * cap.m_Length / lambda;
    report.m_Distance = t;
    if (!(t > 0.0f && t < cap.m_Length)) return 0;
    const Vec3f centre = o + cap.m_Direction * t;
    report.m_Point = centre;
    const f32 s = (centre - a) * u;
    if (s < 0.0f || (bounded && s > length)) return 0;
    report.m_Normal = UnitOr(o1 + w * q1 - a, -cap.m_Direction);
    return 1;
}

// ---- Overlap of a segment with a disc of radius r around c ---------------------------------
// flat: x and z only (a vertical cylinder).
u8 SegmentNear(const Vec3f& origin, const Vec3f& dir, f32 length, const Vec3f& c, f32 r, bool flat)
{
    auto dot = [flat](const Vec3f& p, const Vec3f& q) { return flat ? p.x * q.x + p.z * q.z : p * q; };
    const f32 r2 = r * r;
    f32 s = dot(c - origin, dir);
    // NOTE: in the horizontal test the direction's x and z part is shorter than 1 for a
    // slanted segment; s is divided by its squared length so that Q is the closest point
    // (taken as it is, s would reject a slanted segment that crosses the cylinder). A
    // vertical segment has s = 0: its origin is the closest point.
    if (flat) {
        const f32 h2 = dot(dir, dir);
        s = h2 > 0.0f ? s / h2 : 0.0f;
    }
    const Vec3f q = origin + dir * s;
    if (dot(q - c, q - c) > r2) return 0;
    if (s < 0.0f) return dot(origin - c, origin - c) < r2;
    if (s > length) {
        const Vec3f end = origin + dir * length;
        return dot(end - c, end - c) < r2;
    }
    return 1;
}

} // namespace

// ================================================================ segment tests

u8 SegmentVsTri(const Segment_Z& seg, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_Z& report)
{
    const Vec3f corners[3] = {V3(a), V3(b), V3(c)};
    Vec3f n;
    if (!UnitFaceNormal(corners[0], corners[1], corners[2], COLTOOL_DEGENERATE, n)) return 0;
    return SegmentVsFace(seg, corners, 3, n, false, report);
}

u8 SegmentVsTriAndNormal(const Segment_Z& seg, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& normal,
                         CollisionReport_Z& report)
{
    const Vec3f corners[3] = {V3(a), V3(b), V3(c)};
    return SegmentVsFace(seg, corners, 3, V3(normal), true, report);
}

u8 SegmentVsQuad(const Segment_Z& seg, const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d,
                 CollisionReport_Z& report)
{
    const Vec3f corners[4] = {a, b, c, d};
    Vec3f n;
    if (!UnitFaceNormal(a, b, c, COLTOOL_DEGENERATE, n)) return 0;
    return SegmentVsFace(seg, corners, 4, n, false, report);
}

u8 SegmentVsInfinySeg(const Segment_Z& seg, const Vec3f& a, const Vec3f& b, CollisionReport_Z& report)
{
    const Vec3f edge = b - a;
    const Vec3f big(-edge.z, 0.0f, edge.x);     // (B - A) ^ up
    report.m_Normal = big;
    const f32 d0 = big * (seg.m_Origin - a);
    const f32 approach = big * seg.m_Direction;
    if (approach == 0.0f) return 0;
    const f32 t = -d0 / approach;
    report.m_Distance = t;
    if (!(t >= 0.0f && t <= seg.m_Length)) return 0;
    const Vec3f p = seg.m_Origin + seg.m_Direction * t;
    report.m_Point = p;
    if ((edge ^ (p - a)) * big < COLTOOL_EDGE_TOLERANCE) return 0;    // below the edge
    if (((p - a) ^ UP) * big < COLTOOL_EDGE_TOLERANCE) return 0;      // beyond A
    if ((UP ^ (p - b)) * big < COLTOOL_EDGE_TOLERANCE) return 0;      // beyond B
    const Vec3f n = big * (1.0f / big.GetNorm());
    report.m_Normal = d0 < 0.0f ? -n : n;
    return 1;
}

u8 SegmentVsCylindre(const Segment_Z& seg, const Cylindre_Z& cyl, CollisionReport_Z& report)
{
    const Vec3f& o = seg.m_Origin;
    const Vec3f& d = seg.m_Direction;
    const f32 len = seg.m_Length;
    const Vec3f& base = cyl.m_Origin;
    const Vec3f& axis = cyl.m_Direction;
    const f32 r2 = cyl.m_Radius * cyl.m_Radius;

    // The segment projected on the plane across the axis through the base centre.
    const f32 s0 = (o - base) * axis;
    const Vec3f p0 = o - axis * s0;
    const Vec3f e = o + d * len;
    const Vec3f e1 = e - axis * ((e - base) * axis);
    Vec3f w = e1 - p0;
    const f32 lambda = w.GetNorm();
    if (lambda > 1e-6f) w = w * (1.0f / lambda);
    const f32 q = (base - p0) * w;
    const Vec3f f = p0 + w * q;
    const f32 delta2 = (f - base).GetNorm2();
    if (delta2 > r2) return 0;

    // Caps; a cap not hit falls through to the side.
    const f32 v = d * axis;
    if (v > 0.0f) {
        const f32 k = (o - base) * axis;
        if (k < 0.0f) {
            const f32 t = -k / v;
            report.m_Distance = t;
            if (t > 0.0f && t < len) {
                const Vec3f p = o + d * t;
                report.m_Point = p;
                if ((p - base).GetNorm2() < r2) {
                    report.m_Normal = -axis;
                    return 1;
                }
            }
        }
    } else {
        const Vec3f top = base + axis * cyl.m_Length;
        const f32 k = (o - top) * axis;
        // NOTE: v = 0 (moving across the axis) cannot reach a cap: no division.
        if (k > 0.0f && v < 0.0f) {
            const f32 t = -k / v;
            report.m_Distance = t;
            if (t > 0.0f && t < len) {
                const Vec3f p = o + d * t;
                report.m_Point = p;
                if ((p - top).GetNorm2() < r2) {
                    report.m_Normal = axis;
                    return 1;
                }
            }
        }
    }

    // Side: the entry point on the projected line, converted into segment travel.
    // NOTE: a segment along the axis has no projected travel: only the caps answer it.
    if (lambda == 0.0f) return 0;
    const f32 m = Sqrt(r2 - delta2);
    const f32 t = (q - m) * len / lambda;
    report.m_Distance = t;
    if (!(t > 0.0f && t < len)) return 0;
    const Vec3f p = o + d * t;
    report.m_Point = p;
    const f32 k = (p - base) * axis;
    if (k < 0.0f || k > cyl.m_Length) return 0;
    report.m_Normal = UnitOr(p0 + w * (q - m) - base, -d);
    return 1;
}

u8 SegmentVsStrip(const Segment_Z& seg, const Vec3f* points, s16* indices, s32 nbTris, char parity,
                  CollisionReport_Z& report)
{
    u8 hit = 0;
    CollisionReport_Z one;
    for (s32 i = 0; i < nbTris; ++i) {
        const Vec4f a(points[indices[i]]);
        const Vec4f b(points[indices[i + 1]]);
        const Vec4f c(points[indices[i + 2]]);
        const u8 got = (i & 1) == parity ? SegmentVsTri(seg, a, b, c, one) : SegmentVsTri(seg, a, c, b, one);
        if (!got || (hit && !(one.m_Distance < report.m_Distance))) continue;
        report.m_Point = one.m_Point;
        report.m_Distance = one.m_Distance;
        report.m_Normal = one.m_Normal;
        hit = 1;
    }
    return hit;
}

// ================================================================ sphere tests

u8 SphereVsTri(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_Z& report)
{
    Vec3f n;
    if (!UnitFaceNormal(V3(a), V3(b), V3(c), 0.0f, n)) return 0;
    report.m_Normal = n;
    const Vec4f corners[3] = {a, b, c};
    return SphereVsFace(sphere, corners, 3, n, false, 0.0f, report);
}

u8 SphereVsTriAndNormal(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& normal,
                        CollisionReport_Z& report)
{
    const Vec3f n = V3(normal);
    report.m_Normal = n;
    const Vec4f corners[3] = {a, b, c};
    return SphereVsFace(sphere, corners, 3, n, false, 0.0f, report);
}

u8 SphereVsQuad(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& d,
                CollisionReport_Z& report)
{
    Vec3f n;
    if (!UnitFaceNormal(V3(a), V3(b), V3(c), COLTOOL_DEGENERATE, n)) return 0;
    report.m_Normal = n;
    const Vec4f corners[4] = {a, b, c, d};
    return SphereVsFace(sphere, corners, 4, n, true, COLTOOL_QUAD_TOLERANCE, report);
}

u8 SphereVsLine(const Sphere_Z& sphere, const Vec4f& a4, const Vec4f& b4, CollisionReport_Z& report)
{
    const Vec3f a = V3(a4), c = sphere.m_Center;
    const f32 r2 = sphere.m_Radius * sphere.m_Radius;
    const Vec3f e = V3(b4) - a;
    const f32 len = e.GetNorm();
    if (len == 0.0f) {
        if (!((a - c).GetNorm2() < r2)) return 0;
        report.m_Point = a;
        report.m_Distance = (a - c).GetNorm();
        return 1;
    }
    const Vec3f u = e * (1.0f / len);
    const f32 s = (c - a) * u;
    const Vec3f q = a + u * s;
    if ((q - c).GetNorm2() > r2) return 0;
    Vec3f p = q;
    if (s < 0.0f) {
        p = a;
        if (!((p - c).GetNorm2() < r2)) return 0;
    } else if (s > len) {
        p = a + u * len;
        if (!((p - c).GetNorm2() < r2)) return 0;
    }
    report.m_Point = p;
    report.m_Distance = (p - c).GetNorm();
    return 1;
}

u8 SphereVsHalfLine(const Sphere_Z& sphere, const Segment_Z& halfLine, CollisionReport_Z& report)
{
    const Vec3f& o = halfLine.m_Origin;
    const Vec3f& c = sphere.m_Center;
    const f32 r2 = sphere.m_Radius * sphere.m_Radius;
    const f32 s = (c - o) * halfLine.m_Direction;
    const Vec3f q = o + halfLine.m_Direction * s;
    if ((q - c).GetNorm2() > r2) return 0;
    const Vec3f p = s >= 0.0f ? q : o;
    if (s < 0.0f && !((o - c).GetNorm2() < r2)) return 0;
    report.m_Point = p;
    report.m_Distance = (p - c).GetNorm();
    return 1;
}

u8 SphereVsEdge(const Sphere_Z& sphere, Vec4f& a, Vec4f& b, CollisionReport_Z& report)
{
    const Vec3f& c = sphere.m_Center;
    const Vec3f big = (V3(b) - V3(a)) ^ UP;
    report.m_Normal = big;
    const f32 len = big.GetNorm();
    if (!(len > COLTOOL_DEGENERATE)) return 0;     // a vertical edge carries no wall
    Vec3f n = big * (1.0f / len);
    report.m_Normal = n;
    f32 k = -(n * V3(a));
    if (k + n * c <= 0.0f) {                        // two-sided: look from the centre's side
        n = -n;
        report.m_Normal = n;
        k = -k;
        const Vec4f keep = a;
        a = b;
        b = keep;
    }
    const Vec3f va = V3(a), vb = V3(b);
    const f32 d1 = n * (c - va);
    if (d1 > sphere.m_Radius) return 0;
    const Vec3f p = c - n * ((k + n * c) / (n * n));
    report.m_Point = p;
    if (((vb - va) ^ (p - va)) * n < COLTOOL_QUAD_TOLERANCE) return SphereVsLine(sphere, a, b, report);
    if (((p - va) ^ UP) * n < COLTOOL_QUAD_TOLERANCE) return SphereVsHalfLine(sphere, Segment_Z(va, va + UP), report);
    if ((UP ^ (p - vb)) * n < COLTOOL_QUAD_TOLERANCE) return SphereVsHalfLine(sphere, Segment_Z(vb, vb + UP), report);
    report.m_Distance = d1;
    return 1;
}

u8 SphereVsCylindre(const Sphere_Z& sphere, const Cylindre_Z& cyl, CollisionReport_Z& report)
{
    const Vec3f& c = sphere.m_Center;
    const Vec3f& base = cyl.m_Origin;
    const Vec3f& axis = cyl.m_Direction;
    const f32 r = sphere.m_Radius, big = cyl.m_Radius;
    const f32 k = (c - base) * axis;
    if (k < 0.0f || k > cyl.m_Length) {
        // Beyond a cap: the closest point of the cap's disc.
        const Vec3f centre = k < 0.0f ? base : base + axis * cyl.m_Length;
        Vec3f f = k < 0.0f ? c - axis * k : c + axis * (cyl.m_Length - k);
        const Vec3f d = f - centre;
        const f32 dl = d.GetNorm();
        if (dl >= 1e-6f && dl > big) f = centre + d * (big / dl);
        const Vec3f e = c - f;
        const f32 dist = e.GetNorm();
        if (!(dist < r)) return 0;
        report.m_Point = f;
        report.m_Distance = dist;
        report.m_Normal = UnitOr(e, k < 0.0f ? -axis : axis);
        return 1;
    }
    const Vec3f q = base + axis * k;
    const Vec3f e = c - q;
    const f32 dist = e.GetNorm();
    if (!(dist < r + big)) return 0;
    // NOTE: a centre on the axis has no radial direction: one across the axis is taken.
    Vec3f u;
    if (dist > 0.0f) u = e * (1.0f / dist);
    else u = UnitOr(axis ^ (Abs(axis.x) < 0.5f ? Vec3f(1.0f, 0.0f, 0.0f) : Vec3f(0.0f, 0.0f, 1.0f)), UP);
    report.m_Point = q + u * big;
    report.m_Distance = dist - big;
    report.m_Normal = u;
    return 1;
}

// ================================================================ moving-sphere tests

u8 MovingSphereVSTri(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_Z& report)
{
    const Vec3f corners[3] = {V3(a), V3(b), V3(c)};
    Vec3f n;
    if (!UnitFaceNormal(corners[0], corners[1], corners[2], COLTOOL_DEGENERATE, n)) return 0;
    return MovingSphereVsFace(cap, corners, 3, n, false, report);
}

u8 MovingSphereVSTriAndNormal(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c,
                              const Vec4f& normal, CollisionReport_Z& report)
{
    const Vec3f corners[3] = {V3(a), V3(b), V3(c)};
    return MovingSphereVsFace(cap, corners, 3, V3(normal), true, report);
}

u8 MovingSphereVSQuad(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& d,
                      CollisionReport_Z& report)
{
    const Vec3f corners[4] = {V3(a), V3(b), V3(c), V3(d)};
    Vec3f n;
    if (!UnitFaceNormal(corners[0], corners[1], corners[2], COLTOOL_DEGENERATE, n)) return 0;
    return MovingSphereVsFace(cap, corners, 4, n, false, report);
}

u8 MovingSphereVSEdge(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, CollisionReport_Z& report)
{
    const Vec3f e = V3(b) - V3(a);
    const f32 len = e.GetNorm();
    const Vec3f u = len > 1e-6f ? e * (1.0f / len) : e;
    return MovingSphereVsLine(cap, V3(a), u, len, true, report);
}

u8 MovingSphereVSEdgeInfinyUp(const Capsule_Z& cap, Segment_Z halfLine, CollisionReport_Z& report)
{
    return MovingSphereVsLine(cap, halfLine.m_Origin, halfLine.m_Direction, 0.0f, false, report);
}

u8 MovingSphereVSVertex(const Capsule_Z& cap, const Vec4f& v4, CollisionReport_Z& report)
{
    const Vec3f& o = cap.m_Origin;
    const Vec3f& d = cap.m_Direction;
    const Vec3f v = V3(v4);
    const f32 r2 = cap.m_Radius * cap.m_Radius;
    const Vec3f g = o - v;
    if (g * d > 0.0f) return 0;             // moving away
    const f32 s = (v - o) * d;
    const Vec3f q = o + d * s;
    const f32 q2 = (q - v).GetNorm2();
    if (q2 > r2) return 0;
    if (g.GetNorm2() < r2) {                // already touching
        report.m_Point = o;
        report.m_Distance = 0.0f;
        // NOTE: a centre on the vertex itself: the normal points back along the sweep.
        report.m_Normal = UnitOr(g, -d);
        return 1;
    }
    const f32 t = s - Sqrt(r2 - q2);
    report.m_Distance = t;
    if (!(t > 0.0f && t < cap.m_Length)) return 0;
    const Vec3f centre = o + d * t;
    report.m_Point = centre;
    report.m_Normal = UnitOr(centre - v, -d);
    return 1;
}

u8 MovingSphereVSFaceInfinyUp(const Capsule_Z& cap, Vec4f& a, Vec4f& b, const Vec4f& up4, CollisionReport_Z& report)
{
    const Vec3f& o = cap.m_Origin;
    const Vec3f up = V3(up4);
    const Vec3f big = (V3(b) - V3(a)) ^ up;
    report.m_Normal = big;
    const f32 len = big.GetNorm();
    if (!(len > COLTOOL_DEGENERATE)) return 0;
    Vec3f n = big * (1.0f / len);
    report.m_Normal = n;
    f32 k = -(n * V3(a));
    if (k + n * o < 0.0f) {
        n = -n;
        report.m_Normal = n;
        k = -k;
        const Vec4f keep = a;
        a = b;
        b = keep;
    }
    const Vec3f va = V3(a), vb = V3(b);
    auto within = [&](const Vec3f& p) {
        return ((vb - va) ^ (p - va)) * n >= 0.0f && ((p - va) ^ up) * n >= 0.0f && (up ^ (p - vb)) * n >= 0.0f;
    };
    const f32 v = cap.m_Direction * n;
    if (v > 0.0f) return 0;
    const f32 dist = k + n * o;
    if (dist <= cap.m_Radius) {             // touching at the start, also for a parallel sweep
        if (!within(o)) return 0;
        report.m_Point = o;
        report.m_Distance = 0.0f;
        return 1;
    }
    // NOTE: a sweep parallel to the wall, not touching it, misses before the division.
    if (v == 0.0f) return 0;
    const f32 t = -(dist - cap.m_Radius) / v;
    report.m_Distance = t;
    if (t < 0.0f || t > cap.m_Length) return 0;
    const Vec3f centre = o + cap.m_Direction * t;
    report.m_Point = centre;
    return within(centre) ? 1 : 0;
}

// ================================================================ overlap tests

u8 SegmentVsSphere(const Segment_Z& seg, const Sphere_Z& sphere)
{
    return SegmentNear(seg.m_Origin, seg.m_Direction, seg.m_Length, sphere.m_Center, sphere.m_Radius, false);
}

u8 SphereVsCapsule(const Sphere_Z& sphere, const Capsule_Z& cap)
{
    return SegmentNear(cap.m_Origin, cap.m_Direction, cap.m_Length, sphere.m_Center, sphere.m_Radius + cap.m_Radius,
                       false);
}

u8 CylinderSphereVsSegment(const Sphere_Z& sphere, const Segment_Z& seg)
{
    return SegmentNear(seg.m_Origin, seg.m_Direction, seg.m_Length, sphere.m_Center, sphere.m_Radius, true);
}

u8 CylinderSphereVsCapsule(const Sphere_Z& sphere, const Capsule_Z& cap)
{
    return SegmentNear(cap.m_Origin, cap.m_Direction, cap.m_Length, sphere.m_Center, sphere.m_Radius + cap.m_Radius,
                       true);
}

u8 SphereVsInvBox(const Sphere_Z& sphere, const Box_Z& box)
{
    const Vec3f c = box.m_Mat * sphere.m_Center;
    const f32 centre[3] = {c.x, c.y, c.z};
    const f32 factor[3] = {box.m_Factor.x, box.m_Factor.y, box.m_Factor.z};
    for (int i = 0; i < 3; ++i) {
        const f32 e = sphere.m_Radius * factor[i];
        if (centre[i] - e > 1.0f || centre[i] + e < -1.0f) return 0;
    }
    return 1;
}

u8 SegmentVsInvBox(const Segment_Z& seg, const Box_Z& box)
{
    const Vec3f s = box.m_Mat * seg.m_Origin;
    const Vec3f e = box.m_Mat * (seg.m_Origin + seg.m_Direction * seg.m_Length);
    const Vec3f delta = e - s;
    const f32 start[3] = {s.x, s.y, s.z};
    const f32 step[3] = {delta.x, delta.y, delta.z};
    for (int i = 0; i < 3; ++i)
        if (step[i] == 0.0f && (start[i] < -1.0f || start[i] > 1.0f)) return 0;
    f32 tmin = -1e10f, tmax = 1e10f;
    static const int ORDER[3] = {0, 2, 1};
    for (int i : ORDER) {
        if (step[i] == 0.0f) continue;      // inside that slab, as just tested
        const f32 t1 = (-1.0f - start[i]) / step[i];
        const f32 t2 = (1.0f - start[i]) / step[i];
        tmin = Max(tmin, Min(t1, t2));
        tmax = Min(tmax, Max(t1, t2));
        if (tmin > tmax || tmax < 0.0f) return 0;
    }
    return 1;
}
