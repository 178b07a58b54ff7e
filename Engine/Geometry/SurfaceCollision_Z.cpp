// Surface_Z: the collision queries
// Patch surfaces in the collision queries: edges as vertical walls (or lines) on their
// curves, patches narrowed by the voxel index or their bounds, then tested on their
// tessellated slots; everything in the surface's local space.
#include "Geometry/Surface_Z.h"
#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/ObjectCollisionTools_Z.h"
#include "Collision/SeadIndex_Z.h"
#include "Geometry/SurfaceDatas_Z.h"
#include "Render/Node_Z.h"

namespace {

constexpr s32 N = BaseColSurfaceCache_Z::NB_SEGS;
// The number of index entries fetched per GetIndexList call.
constexpr s16 BATCH = 32;
const Vec3f UP(0.0f, 1.0f, 0.0f);

// The upper 32 bits of the masks carry the COLFLAG_HI_* switches. LowCounts matches a patch flag
// against the lower half only, and WideCounts against all 64 bits.
inline u32 High(u64 mask) { return u32(mask >> 32); }
inline bool LowCounts(u32 f, u64 include, u64 exclude) { return (f & u32(include)) && !(f & u32(exclude)); }
inline bool WideCounts(u64 f, u64 include, u64 exclude) { return (f & include) && !(f & exclude); }

bool SphereVsSphere(const Sphere_Z& a, const Sphere_Z& b)
{
    const f32 r = a.m_Radius + b.m_Radius;
    // The comparison is strict, so spheres that only touch do not count.
    return (a.m_Center - b.m_Center).GetNorm2() < r * r;
}

// Both spheres as vertical cylinders: x and z only.
bool SphereVsCylinderSphere(const Sphere_Z& a, const Sphere_Z& b)
{
    const f32 dx = a.m_Center.x - b.m_Center.x, dz = a.m_Center.z - b.m_Center.z;
    const f32 r = a.m_Radius + b.m_Radius;
    return dx * dx + dz * dz < r * r;
}

// Distance between two lines of unit directions.
f32 LineDistance(const Vec3f& o0, const Vec3f& d0, const Vec3f& o1, const Vec3f& d1)
{
    const Vec3f n = d1 ^ d0;
    const Vec3f w = o1 - o0;
    const f32 len = n.GetNorm();
    if (len < 1e-6f) return (w - d0 * (w * d0)).GetNorm();
    const f32 k = w * n;
    return (k < 0.0f ? -k : k) / len;
}

inline Vec3f Horner(const Vec3f (&k)[4], f32 t) { return ((k[0] * t + k[1]) * t + k[2]) * t + k[3]; }

inline f32 Clamp(f32 x, f32 lo, f32 hi) { return x <= lo ? lo : (x >= hi ? hi : x); }

inline bool Nearer(bool has, const CollisionReport_Z& best, const CollisionReport_Z& rep)
{
    // The first hit is always taken.
    return !has || rep.m_Distance < best.m_Distance;
}

// Keeps a hit: the report with its flags, element and patch coordinates.
inline void Keep(CollisionReport_Z& best, bool& has, const CollisionReport_Z& rep, u64 flags, s32 element, f32 u,
                 f32 v)
{
    best = rep;
    best.m_CollisionFlag = flags;
    best.m_Element = element;
    best.m_U = u;
    best.m_V = v;
    has = true;
}

// Patch coordinates of the grid point nearest a local point (the swept-sphere tests do not
// say which triangle they touched).
void NearestGridUV(const Vec4f* slot, const Vec3f& p, f32& u, f32& v)
{
    // Searches every grid point. Index k = i(N + 1) + j gives u = j/N and v = i/N, so k = N + 2
    // gives u = v = 1/N.
    s32 best = 0;
    f32 bestD = 3.4e38f;
    for (s32 k = 0; k < (N + 1) * (N + 1); ++k) {
        const f32 d = (Vec3f(slot[k]) - p).GetNorm2();
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    u = (f32)(best % (N + 1)) / (f32)N;
    v = (f32)(best / (N + 1)) / (f32)N;
}

void AddContact(ColSphereResultArray_Z& list, const CollisionReport_Z& rep, u64 flags)
{
    ColSphereResult_Z c;
    c.m_Point = rep.m_Point;
    c.m_Distance = rep.m_Distance;
    c.m_Normal = rep.m_Normal;
    c.m_CollisionFlag = flags;
    list.Add(c);
}

// The kept local hit into the world record (segment and swept-sphere queries).
void StoreHit(const CollisionReport_Z& best, const Vec3f& origin, const Vec3f& dir, Node_Z* node, Object_Z* object,
              ObjectDatas_Z* data, ColLineResult_Z& result)
{
    // The distance is measured along the world query direction from its origin. An earlier hit in
    // result is replaced only by a nearer one, so several objects can fill one result. The normal
    // is rotated but not translated.
    const Vec3f point = *node->GetWorldMatrix() * best.m_Point;
    const f32 distance = (point - origin) * dir;
    if (result.m_HasHit && !(distance < result.m_Distance)) return;
    result.m_Distance = distance;
    result.m_Point = point;
    result.m_Normal = node->GetRotInWorld() * best.m_Normal;
    result.m_CollisionFlag = best.m_CollisionFlag;
    result.m_U = best.m_U;
    result.m_V = best.m_V;
    result.m_Element = best.m_Element;
    result.m_pNode = node;
    result.m_pObject = object;
    result.m_pObjectDatas = data;
    result.m_HasHit = 1;
}

inline bool Hidden(ObjectDatas_Z* data) { return data && data->IsFlag(DATAFLAG_HIDDEN); }

} // namespace

template <class Test, class Found> void Surface_Z::WalkEdgeTree(Test test, Found found)
{
    // A depth-first walk from tree node 0. State 0 goes to the left child next, state 1 to the
    // right, and state 2 pops the node. A node whose sphere fails the test is popped with its
    // whole subtree, and edge leaves that pass are handed to found. m_WalkStack is a member that
    // is emptied at the start of each walk.
    const s32 nbTree = m_Tree.GetSize();
    if (!nbTree) return;
    // NOTE: the stack grows instead of replacing its top entry when deep, so no part of a
    // deep tree is lost; pushes are bounded by the tree's size, so a tree whose links loop
    // ends its walk instead of running for ever.
    m_WalkStack.Empty();
    m_WalkStack.Add(TreeStackEle{0, 0});
    s32 pushes = 1;
    while (m_WalkStack.GetSize()) {
        TreeStackEle& top = m_WalkStack.Last();
        const SurfaceTreeEle& e = m_Tree[top.m_Element];
        if (!test(e.m_Sphere) || top.m_State >= 2) {
            m_WalkStack.SetSize(m_WalkStack.GetSize() - 1, 1);
            continue;
        }
        const bool left = top.m_State == 0;
        top.m_State = u16(top.m_State + 1);
        const u32 isEdge = left ? SurfaceTreeEle::LEFT_IS_EDGE : SurfaceTreeEle::RIGHT_IS_EDGE;
        const u32 none = left ? SurfaceTreeEle::NO_LEFT : SurfaceTreeEle::NO_RIGHT;
        const s32 child = left ? e.m_Left : e.m_Right;
        if (e.m_Flags & none) continue;
        if (e.m_Flags & isEdge) {
            if (child >= 0 && child < m_EdgeCols.GetSize() && test(m_EdgeCols[child].m_Sphere)) found(child);
        } else if (child >= 0 && child < nbTree) {
            if (++pushes > nbTree) return;
            m_WalkStack.Add(TreeStackEle{u16(child), 0});
        }
    }
}

const PatchCache* Surface_Z::GetPatchBounds(s32 patch, const ObjectDatas_Z* data) const
{
    SurfaceDatas_Z* sd = dynamic_cast<SurfaceDatas_Z*>(const_cast<ObjectDatas_Z*>(data));
    // The instance's own bounds for moving points, or when the surface has none of its own.
    if (sd && patch < sd->GetPatchCaches().GetSize() && ((m_Flags & OBJFLAG_GEOMETRY) || patch >= m_PatchCaches.GetSize()))
        return &sd->GetPatchCaches()[patch];
    return patch < m_PatchCaches.GetSize() ? &m_PatchCaches[patch] : nullptr;
}

// The patches the voxel index lists, newest batch entry first (the index's order).
template <class Meets, class F>
void Surface_Z::ForIndexedPatches(u64 include, u64 exclude, Meets&& meets, F&& fn)
{
    short batch[BATCH];
    s16 n;
    // Drains the index's current list batch by batch, checking each patch's range and low flags
    // before its box. A patch without bounds is accepted. Null data is passed, so only the
    // surface's own bounds are read here.
    while ((n = m_pSeadIndex->GetIndexList(batch, BATCH)) > 0)
        for (s32 k = n - 1; k >= 0; --k) {
            const s32 p = batch[k];
            if (p >= m_Patches.GetSize()) continue;
            const u32 f = GetPatchCollisionFlag(m_Patches[p]);
            if (!LowCounts(f, include, exclude)) continue;
            const PatchCache* pc = GetPatchBounds(p, nullptr);
            if (pc && !meets(pc->m_Box)) continue;
            fn(p, u64(f));
        }
}

// Those under a sphere's zone whose box the sphere reaches.
template <class F>
void Surface_Z::ForZonePatches(const Sphere_Z& q, u64 include, u64 exclude, F&& fn)
{
    // The zone must be set before listing, since ForIndexedPatches reads whatever list the index
    // currently holds.
    m_pSeadIndex->SetZone(q.m_Center, q.m_Radius);
    ForIndexedPatches(include, exclude, [&](const auto& box) { return SphereVsInvBox(q, box); }, fn);
}


// ================================================================ segments

u8 Surface_Z::GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg, ColLineResult_Z& result,
                                unsigned long long include, unsigned long long exclude)
{
    // Returns early when both patches and edges are excluded. The query runs in the surface's
    // local space, and the nearest hit is turned back into world space only at the end.
    const u32 hiIn = High(include), hiEx = High(exclude);
    if ((hiEx & COLFLAG_HI_NO_PATCHES) && (hiEx & COLFLAG_HI_EDGES)) return 0;
    if (Hidden(data)) return 0;
    const Segment_Z s = *node->GetInverseWorldMatrix() * seg;
    CollisionReport_Z best, rep;
    bool has = false;

    // Edges are tested only when the upper half of include asks for them. Each of the N chords of
    // an edge's curve is tried, and the nearest hit keeps its edge index with zero patch
    // coordinates.
    if ((hiIn & COLFLAG_HI_EDGES) && m_EdgeCols.GetSize()) {
        WalkEdgeTree([&](const Sphere_Z& b) { return CylinderSphereVsSegment(b, s) != 0; },
                     [&](s32 ec) {
                         Vec3f k[4];
                         if (!GetEdgeCurve(m_EdgeCols, ec, k, nullptr)) return;
                         Vec3f a = Horner(k, 0.0f);
                         for (s32 i = 1; i <= N; ++i) {
                             const Vec3f b = Horner(k, (f32)i / (f32)N);
                             if (SegmentVsInfinySeg(s, a, b, rep) && Nearer(has, best, rep))
                                 Keep(best, has, rep, COLFLAG_EDGE_HIT, ec, 0.0f, 0.0f);
                             a = b;
                         }
                     });
    }

    if (!(hiEx & COLFLAG_HI_NO_PATCHES) && m_Patches.GetSize()) {
        if (m_pSeadIndex) {
            // Cheap checks run first: the index bounds, then the surface sphere. RayCast runs only
            // when both pass and comes before the listing.
            if (m_pSeadIndex->IsIntersect(s) && SegmentVsSphere(s, m_BSphere) && m_pSeadIndex->RayCast(s))
                ForIndexedPatches(include, exclude, [&](const auto& box) { return SegmentVsInvBox(s, box); },
                                  [&](s32 p, u64 f) {
                                      const Vec4f* slot = GetCollisionPtr(u16(p), data);
                                      if (GetCollisionLineVsPatch(s, slot, rep, N) && Nearer(has, best, rep))
                                          Keep(best, has, rep, f, p, rep.m_U, rep.m_V);
                                  });
        } else {
            // Without an index, every patch is tested, with its material mapped to full 64-bit
            // flags. Instance-aware bounding spheres reject patches early.
            for (s32 p = 0; p < m_Patches.GetSize(); ++p) {
                const u64 f = ColFlagFromMaterial(GetPatchCollisionFlag(m_Patches[p]));
                if (!WideCounts(f, include, exclude)) continue;
                const PatchCache* pc = GetPatchBounds(p, data);
                if (pc && !SegmentVsSphere(s, pc->m_Sphere)) continue;
                const Vec4f* slot = GetCollisionPtr(u16(p), data);
                if (GetCollisionLineVsPatch(s, slot, rep, N) && Nearer(has, best, rep))
                    Keep(best, has, rep, f, p, rep.m_U, rep.m_V);
            }
        }
    }

    if (!has) return 0;
    // Stores the hit with the world segment's origin and direction, so distances compare across
    // objects.
    StoreHit(best, seg.m_Origin, seg.m_Direction, node, this, data, result);
    return 1;
}

// ================================================================ spheres

u8 Surface_Z::GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                                 StaticArray_Z<ColSphereResult_Z, 128>& results, unsigned long long include,
                                 unsigned long long exclude)
{
    const u32 hiIn = High(include), hiEx = High(exclude);
    if ((hiEx & COLFLAG_HI_NO_PATCHES) && (hiEx & COLFLAG_HI_EDGES)) return 0;
    if (Hidden(data)) return 0;
    const Sphere_Z q = *node->GetInverseWorldMatrix() * sphere;
    // Contacts from this call are appended after start, and that index is handed to
    // UpdateLocalCollisionSphereSA at the end.
    const s32 start = results.GetSize();
    CollisionReport_Z rep;

    if ((hiIn & COLFLAG_HI_EDGES) && m_EdgeCols.GetSize()) {
        // The tree is culled in x and z only, as vertical cylinders, so height does not reject
        // edges at this stage.
        WalkEdgeTree([&](const Sphere_Z& b) { return SphereVsCylinderSphere(b, q); },
                     [&](s32 ec) {
                         Vec3f k[4];
                         if (!GetEdgeCurve(m_EdgeCols, ec, k, nullptr)) return;
                         Vec3f a = Horner(k, 0.0f);
                         for (s32 i = 1; i <= N; ++i) {
                             const Vec3f b = Horner(k, (f32)i / (f32)N);
                             Vec4f a4(a), b4(b);
                             if (SphereVsEdge(q, a4, b4, rep)) AddContact(results, rep, COLFLAG_EDGE_HIT);
                             a = b;
                         }
                     });
    }

    if (!(hiEx & COLFLAG_HI_NO_PATCHES) && m_Patches.GetSize()) {
        if (m_pSeadIndex) {
            // With an index, the sphere's own zone selects the patches; every hit on a patch is
            // added, not only the nearest.
            ForZonePatches(q, include, exclude, [&](s32 p, u64 f) {
                GetCollisionSphereVsPatch(q, GetCollisionPtr(u16(p), data), results, N, f);
            });
        } else {
            for (s32 p = 0; p < m_Patches.GetSize(); ++p) {
                const u64 f = ColFlagFromMaterial(GetPatchCollisionFlag(m_Patches[p]));
                if (!WideCounts(f, include, exclude)) continue;
                const PatchCache* pc = GetPatchBounds(p, data);
                if (pc && !SphereVsSphere(pc->m_Sphere, q)) continue;
                GetCollisionSphereVsPatch(q, GetCollisionPtr(u16(p), data), results, N, f);
            }
        }
    }
    return UpdateLocalCollisionSphereSA(results, start, node);
}

// ================================================================ swept spheres

u8 Surface_Z::GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                       ColLineResult_Z& result, unsigned long long include,
                                       unsigned long long exclude)
{
    const u32 hiIn = High(include), hiEx = High(exclude);
    if ((hiEx & COLFLAG_HI_NO_PATCHES) && (hiEx & COLFLAG_HI_EDGES)) return 0;
    if (Hidden(data)) return 0;
    // q is a sphere built from the local capsule and is used only to set the index zone.
    const Capsule_Z c = *node->GetInverseWorldMatrix() * capsule;
    const Sphere_Z q(c);
    CollisionReport_Z best, rep;
    bool has = false;

    if ((hiIn & COLFLAG_HI_EDGES) && m_EdgeCols.GetSize()) {
        // World up is brought into local space and normalised again, since the node may scale it.
        Vec3f up = node->GetInverseRotInWorld() * UP;
        up.Normalize();
        const Vec4f up4(up.x, up.y, up.z, 0.0f);
        // First the whole surface, then each edge: the distance between the capsule's axis line
        // and the vertical line through a bounding sphere must be under the sum of the radii.
        if (LineDistance(c.m_Origin, c.m_Direction, m_BSphere.m_Center, up) < c.m_Radius + m_BSphere.m_Radius) {
            for (s32 ec = 0; ec < m_EdgeCols.GetSize(); ++ec) {
                const Sphere_Z& b = m_EdgeCols[ec].m_Sphere;
                if (!(LineDistance(c.m_Origin, c.m_Direction, b.m_Center, up) < b.m_Radius + c.m_Radius)) continue;
                Vec3f k[4];
                if (!GetEdgeCurve(m_EdgeCols, ec, k, nullptr)) continue;
                auto take = [&](u8 hit) {
                    if (hit && Nearer(has, best, rep)) Keep(best, has, rep, COLFLAG_EDGE_HIT, ec, 0.0f, 0.0f);
                };
                Vec3f a = Horner(k, 0.0f);
                // Each piece is tested as a vertical line at its start and as the vertical face
                // from a to b. After the loop, the line at the last point closes the curve's end.
                for (s32 i = 1; i <= N; ++i) {
                    const Vec3f b3 = Horner(k, (f32)i / (f32)N);
                    take(MovingSphereVSEdgeInfinyUp(c, Segment_Z(a, up, 1.0f), rep));
                    Vec4f a4(a), b4(b3);
                    take(MovingSphereVSFaceInfinyUp(c, a4, b4, up4, rep));
                    a = b3;
                }
                take(MovingSphereVSEdgeInfinyUp(c, Segment_Z(a, up, 1.0f), rep));
            }
        }
    }

    // Patches are searched only when the surface's bounding sphere meets the capsule.
    if (!(hiEx & COLFLAG_HI_NO_PATCHES) && m_Patches.GetSize() && SphereVsCapsule(m_BSphere, c)) {
        // NOTE: the patch coordinates of a swept-sphere hit are those of the grid point
        // nearest the contact, so a mover re-evaluating the hit never reads undefined ones.
        auto test = [&](s32 p, u64 f) {
            const Vec4f* slot = GetCollisionPtr(u16(p), data);
            if (!GetCollisionMovingSphereVsPatch(c, slot, rep, N) || !Nearer(has, best, rep)) return;
            f32 u, v;
            NearestGridUV(slot, rep.m_Point, u, v);
            Keep(best, has, rep, f, p, u, v);
        };
        if (m_pSeadIndex) {
            ForZonePatches(q, include, exclude, test);
        } else {
            for (s32 p = 0; p < m_Patches.GetSize(); ++p) {
                const u64 f = ColFlagFromMaterial(GetPatchCollisionFlag(m_Patches[p]));
                if (!WideCounts(f, include, exclude)) continue;
                const PatchCache* pc = GetPatchBounds(p, data);
                if (pc && !SphereVsCapsule(pc->m_Sphere, c)) continue;
                test(p, f);
            }
        }
    }

    if (!has) return 0;
    StoreHit(best, capsule.m_Origin, capsule.m_Direction, node, this, data, result);
    return 1;
}

u8 Surface_Z::GetCollisionCapsule(Node_Z*, ObjectDatas_Z*, const Capsule_Z&, StaticArray_Z<ColSphereResult_Z, 128>&,
                                  unsigned long long, unsigned long long)
{
    // Capsule queries add no contacts and report 0.
    return 0;
}

// ================================================================ cling lines

u8 Surface_Z::GetClingLines(Node_Z* node, ObjectDatas_Z* data, Segment_Z* segs, Sphere_Z& sphere,
                            unsigned long nbSegs, ClingLineResult_Z* results)
{
    // Unlike the other queries, this one works in world space: the cling curves and spheres are
    // transformed by W. results[i] holds the nearest cling hit for segment i.
    if (Hidden(data) || !m_ClingEdgeCols.GetSize()) return 0;
    const Mat4x4& W = *node->GetWorldMatrix();
    const Sphere_Z bound = W * m_BSphere;
    if (!SphereVsSphere(sphere, bound)) return 0;
    u8 any = 0;
    for (unsigned long i = 0; i < nbSegs; ++i) {
        const Segment_Z& s1 = segs[i];
        if (!SegmentVsSphere(s1, bound)) continue;
        for (s32 ec = 0; ec < m_ClingEdgeCols.GetSize(); ++ec) {
            const EdgeCol& entry = m_ClingEdgeCols[ec];
            if (!SegmentVsSphere(s1, W * entry.m_Sphere)) continue;
            Vec3f k[4];
            if (!GetEdgeCurve(m_ClingEdgeCols, ec, k, &W)) continue;
            Vec3f a = Horner(k, 0.0f);
            for (s32 piece = 1; piece <= N; ++piece) {
                const Vec3f b = Horner(k, (f32)piece / (f32)N);
                const Segment_Z s2(a, b);
                const Vec3f &o2 = s2.m_Origin, &d2 = s2.m_Direction, &o1 = s1.m_Origin, &d1 = s1.m_Direction;
                const f32 L2 = s2.m_Length, L1 = s1.m_Length;
                const Vec3f w = o1 - o2;
                // The closest points of two segments, treating both directions as unit vectors: t1
                // and t2 are distances along the segments, clamped to their lengths, and den is 1
                // − (d1·d2)².
                const f32 pa = w * d2, pb = d2 * d1, pc = w * d1;
                const f32 den = 1.0f - pb * pb;
                f32 t1, t2;
                if (den > 1e-6f) {
                    t2 = Clamp((pa - pb * pc) / den, 0.0f, L2);
                    t1 = Clamp((pb * pa - pc) / den, 0.0f, L1);
                } else {
                    // NOTE: a segment parallel to the piece has no single closest pair: the
                    // piece point level with the segment's origin, then the segment's point
                    // level with it, then back, instead of a division by zero.
                    t2 = Clamp(pa, 0.0f, L2);
                    t1 = Clamp(t2 * pb - pc, 0.0f, L1);
                    t2 = Clamp(pa + t1 * pb, 0.0f, L2);
                }
                const Vec3f p2 = o2 + d2 * t2, p1 = o1 + d1 * t1;
                const f32 dist = (p1 - p2).GetNorm();
                ClingLineResult_Z& r = results[i];
                // A hit must lie within 0.1 and be nearer than the one already held for this
                // segment.
                if (dist < 0.1f && (!r.m_HasHit || r.m_Distance > dist)) {
                    // The normal is horizontal and perpendicular to the piece; bit 0 of the edge's
                    // flags chooses which side.
                    Vec3f n = (entry.m_Flags & 0x1) ? (UP ^ d2) : (d2 ^ UP);
                    n.Normalize();
                    r.m_Distance = dist;
                    r.m_Point = p2;
                    r.m_Normal = n;
                    r.m_HasHit = 1;
                    r.m_pNode = node;
                    r.m_pObject = this;
                    r.m_EdgeIndex = (u32)ec;
                    // The edge parameter is the start of the piece plus the hit's fraction of its
                    // chord. Halfway along piece 3 gives (2 + 0.5)/N, the same chord-linear t that
                    // GetEdgePosAndTFromLen uses.
                    r.m_EdgeParam = (f32)(piece - 1) / (f32)N + (L2 > 0.0f ? (p2 - o2).GetNorm() / L2 : 0.0f) / (f32)N;
                    any = 1;
                }
                a = b;
            }
        }
    }
    return any;
}
