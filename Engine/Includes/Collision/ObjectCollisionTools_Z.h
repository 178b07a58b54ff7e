// ObjectCollisionTools_Z: the shape tests. One query primitive (segment, sphere at rest or
// swept sphere) against one stored volume of an object (sphere, capped cylinder, canonical
// box, triangle strip, tessellated patch grid), folded into the query's records:
//  - nearest hit (ColLineResult_Z): replaced only when it holds no hit or by a strictly
//    nearer one; has-hit, distance, point, normal and CollisionFlag are written, never the
//    node, object, object data or element index (the callers and the conversions do);
//  - contact list (ColSphereResultArray_Z): each contact is Add-ed (node reset to null)
//    with point, distance, normal and the flags.
// Everything runs in the object's local space; UpdateLocalCollisionLine and
// UpdateLocalCollisionSphereSA carry new results into the world and stamp the node.
// Stateless; nothing allocates.
#pragma once
#include "Collision/CollisionTool_Z.h"

class Node_Z;

// The canonical box's faces (corner indices, wound outwards) and edges.
extern const s32 CubeIndex[6][4];
extern const s32 CubeEdge[12][2];
extern const Vec3f CubeNormal[3];   // (0,1,0), (1,0,0), (0,0,1); no test reads it

// ---- Spheres --------------------------------------------------------------------------------
// Entry point strictly inside (0, L): a segment starting inside the sphere misses.
u8   SegmentVSSphere(const Segment_Z& seg, const Sphere_Z& sphere, ColLineResult_Z& result, u64 flags);
// A contact when the centres are strictly closer than the radius sum; its point lies on the
// volume's surface and its distance runs from the query centre to that point.
void SphereVSSphere(const Sphere_Z& query, const Sphere_Z& volume, ColSphereResultArray_Z& list, u64 flags);
void SphereVSSphere(const Sphere_Z& query, const Sphere_Z& volume, ColLineResult_Z& result, u64 flags);
// A sweep starting overlapping the volume (and not moving away from its centre) overwrites
// the record at distance 0 whatever it held; a volume wholly behind the start is missed.
void MovingSphereVSSphere(const Capsule_Z& cap, const Sphere_Z& volume, ColLineResult_Z& result, u64 flags);

// ---- Cylinders ------------------------------------------------------------------------------
u8   SegmentVSCylindre(const Segment_Z& seg, const Cylindre_Z& cyl, ColLineResult_Z& result, u64 flags);
void SphereVSCylindre(const Sphere_Z& sphere, const Cylindre_Z& cyl, ColSphereResultArray_Z& list, u64 flags);
u8   SphereVSCylindre(const Sphere_Z& sphere, const Cylindre_Z& cyl, ColLineResult_Z& result, u64 flags);
// Side grown by r, caps moved out by r and the two rounded rims (tori solved by inttor).
u8   MovingSphereVSCylindre(const Capsule_Z& cap, const Cylindre_Z& cyl, ColLineResult_Z& result, u64 flags);

// ---- Boxes (Box_Z as the matrix of the canonical box) ---------------------------------------
// Faces in CubeIndex order, one-sided: the first face that hits and passes the rule wins.
u8   SegmentVSBox(const Segment_Z& seg, const Box_Z& box, ColLineResult_Z& result, u64 flags);
// One contact per face the sphere touches (up to three near a corner).
u8   SphereVSBox(const Sphere_Z& sphere, const Box_Z& box, ColSphereResultArray_Z& list, u64 flags);
u8   SphereVSBox(const Sphere_Z& sphere, const Box_Z& box, ColLineResult_Z& result, u64 flags);
// Corners, then edges in CubeEdge order, then faces in CubeIndex order.
u8   MovingSphereVSBox(const Capsule_Z& cap, const Box_Z& box, ColLineResult_Z& result, u64 flags);

// ---- Strips (triangle i: points idx[i], idx[i+1], idx[i+2]; the last two exchanged when
// (i & 1) is not the parity flag) -------------------------------------------------------------
u8   SphereVSStrip(const Sphere_Z& sphere, const Vec3f* points, const u16* idx, s32 nbTris, char parity,
                   ColSphereResultArray_Z& list, u64 flags);
// Points, then the edges (i, i+1) and (i, i+2), then the last edge, then the faces.
void MovingSphereVSStrip(const Capsule_Z& cap, const Vec3f* points, const u16* idx, s32 nbTris, char parity,
                         ColLineResult_Z& result, u64 flags);

// ---- Patch grids: (n+1)^2 points row by row, then 2n^2 triangle normals (w = 0: absent) -------
void GetCollisionSphereVsPatch(const Sphere_Z& sphere, const Vec4f* grid, ColSphereResultArray_Z& list, s32 n,
                               u64 flags);
// The nearest triangle hit; its cell (i, j) goes into the report's patch coordinates as
// (i + 0.5) / n, (j + 0.5) / n.
u8   GetCollisionLineVsPatch(const Segment_Z& seg, const Vec4f* grid, CollisionReport_Z& report, s32 n);
u8   GetCollisionMovingSphereVsPatch(const Capsule_Z& cap, const Vec4f* grid, CollisionReport_Z& report, s32 n);

// ---- Back to world space --------------------------------------------------------------------
// Point by the world matrix, normal by the world rotation, distance times the node's scale
// (length of the world matrix's first column); node stamped.
void UpdateLocalCollisionLine(ColLineResult_Z* results, s32 count, Node_Z* node);
// The contacts added since the list held first entries; 1 when any were converted.
u8   UpdateLocalCollisionSphereSA(ColSphereResultArray_Z& list, s32 first, Node_Z* node);

// The node's uniform scale: length of the world matrix's first column.
f32  NodeScale(const Mat4x4& world);
// Folds an object's local nearest hit into the query's world record: nothing without a local
// hit or when the record already holds a hit not farther away (the earlier candidate stays);
// otherwise every field is written (element index from the local record) and 1 answered.
u8   FoldLocalLineResult(const ColLineResult_Z& local, Node_Z* node, Object_Z* object, ObjectDatas_Z* data,
                         ColLineResult_Z& result);
// A local record ready for one object's tests: no hit, no flags, no pointers, element -1.
ColLineResult_Z EmptyLineResult();
