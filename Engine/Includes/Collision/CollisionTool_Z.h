// CollisionTool_Z: the primitive collision tests. Each answers one geometric question (does a
// segment, a sphere at rest or a sphere moving along a segment touch a triangle, a quad, an
// edge, a vertex, a wall standing on an edge, a cylinder, a strip or a box) in the caller's
// space, and writes point, distance and normal of a hit into a CollisionReport_Z; the other
// report fields are never touched, and a miss may leave any of the three overwritten.
// Free functions without state; nothing allocates. Every length goes through the fast
// inverse square root (Sqrt, Vec3f::GetNorm). All return 1 for a hit, 0 for a miss.
//
// Families and what a hit writes:
//  - segment tests: point o + d*t, distance t (0 <= t <= L), unit face normal on the side of
//    the segment's origin;
//  - sphere tests: the point of the geometry closest to the centre, its distance, the unit
//    normal of the face or wall (SphereVsLine and SphereVsHalfLine leave the normal alone);
//  - moving-sphere tests: the centre at first contact o + d*t, distance t, unit normal from
//    the obstacle towards the centre.
// Faces are one-sided: their front normal is (B - A) ^ (C - A). Walls (InfinyUp, InfinySeg)
// stand on an edge AB, rise along the up direction without end and are two-sided.
#pragma once
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Collision/ColLineResult_Z.h"

// Tolerances of the edge-side test (twice a projected signed area, so a length squared).
constexpr f32 COLTOOL_EDGE_TOLERANCE = -1e-4f;      // segment and moving-sphere faces, InfinySeg
constexpr f32 COLTOOL_QUAD_TOLERANCE = -1e-6f;      // SphereVsQuad, SphereVsEdge
constexpr f32 COLTOOL_DEGENERATE = 1e-6f;           // a face normal this short is no face

// ---- Segment against geometry --------------------------------------------------------------
u8 SegmentVsTri(const Segment_Z& seg, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_Z& report);
// As SegmentVsTri with the unit normal given; the normal is written only with a hit.
u8 SegmentVsTriAndNormal(const Segment_Z& seg, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& normal,
                         CollisionReport_Z& report);
u8 SegmentVsQuad(const Segment_Z& seg, const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d,
                 CollisionReport_Z& report);
// The vertical wall standing on AB. NOTE: a segment parallel to the wall (also one lying in
// its plane) misses instead of dividing by zero.
u8 SegmentVsInfinySeg(const Segment_Z& seg, const Vec3f& a, const Vec3f& b, CollisionReport_Z& report);
u8 SegmentVsCylindre(const Segment_Z& seg, const Cylindre_Z& cyl, CollisionReport_Z& report);
// Triangle i uses points idx[i], idx[i+1], idx[i+2], the last two exchanged when (i & 1) is
// not the parity flag. The nearest hit is kept; an equal distance keeps the earlier triangle.
// The indices are trusted: the strip's owner checks them against its points when it loads.
u8 SegmentVsStrip(const Segment_Z& seg, const Vec3f* points, s16* indices, s32 nbTris, char parity,
                  CollisionReport_Z& report);

// ---- Sphere against geometry ---------------------------------------------------------------
u8 SphereVsTri(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_Z& report);
u8 SphereVsTriAndNormal(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, const Vec4f& c,
                        const Vec4f& normal, CollisionReport_Z& report);
u8 SphereVsQuad(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& d,
                CollisionReport_Z& report);
// The edge AB: its closest point, reached strictly inside the radius at an end, at exactly
// the radius inside the edge. NOTE: an edge of length 0 is the point A (strictly inside).
u8 SphereVsLine(const Sphere_Z& sphere, const Vec4f& a, const Vec4f& b, CollisionReport_Z& report);
// The ray from the segment's origin along its direction (its length is not read).
u8 SphereVsHalfLine(const Sphere_Z& sphere, const Segment_Z& halfLine, CollisionReport_Z& report);
// The wall on AB; a centre on or behind the wall flips the normal and exchanges a and b.
u8 SphereVsEdge(const Sphere_Z& sphere, Vec4f& a, Vec4f& b, CollisionReport_Z& report);
u8 SphereVsCylindre(const Sphere_Z& sphere, const Cylindre_Z& cyl, CollisionReport_Z& report);

// ---- Moving sphere against geometry --------------------------------------------------------
// Faces only: the callers sweep edges and corners with the edge and vertex tests.
u8 MovingSphereVSTri(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c, CollisionReport_Z& report);
u8 MovingSphereVSTriAndNormal(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c,
                              const Vec4f& normal, CollisionReport_Z& report);
u8 MovingSphereVSQuad(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& d,
                      CollisionReport_Z& report);
u8 MovingSphereVSEdge(const Capsule_Z& cap, const Vec4f& a, const Vec4f& b, CollisionReport_Z& report);
// The line rising from the half line's origin along its direction (taken as given).
u8 MovingSphereVSEdgeInfinyUp(const Capsule_Z& cap, Segment_Z halfLine, CollisionReport_Z& report);
u8 MovingSphereVSVertex(const Capsule_Z& cap, const Vec4f& v, CollisionReport_Z& report);
// The wall on AB rising along up; a start behind the wall flips it and exchanges a and b.
u8 MovingSphereVSFaceInfinyUp(const Capsule_Z& cap, Vec4f& a, Vec4f& b, const Vec4f& up, CollisionReport_Z& report);

// ---- Overlap tests without report ----------------------------------------------------------
u8 SegmentVsSphere(const Segment_Z& seg, const Sphere_Z& sphere);
u8 SphereVsCapsule(const Sphere_Z& sphere, const Capsule_Z& cap);
// The sphere as a vertical cylinder of its radius, unbounded in y: x and z only. NOTE: the
// closest point is found along the segment's own parameter also for a slanted segment.
u8 CylinderSphereVsSegment(const Sphere_Z& sphere, const Segment_Z& seg);
u8 CylinderSphereVsCapsule(const Sphere_Z& sphere, const Capsule_Z& cap);
// Box_Z read as a matrix into box space, where the box is [-1, 1]^3, and radius factors.
u8 SphereVsInvBox(const Sphere_Z& sphere, const Box_Z& box);
// Rejects a box the segment's line misses or that lies wholly behind its start; the far end
// is not tested. NOTE: an axis along which the segment does not move only gets the inside
// test (no slab division by zero).
u8 SegmentVsInvBox(const Segment_Z& seg, const Box_Z& box);
