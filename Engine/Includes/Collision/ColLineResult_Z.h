// ColLineResult_Z, ColSphereResult_Z, CollisionReport_Z, ClingLineResult_Z: the records that
// carry the answers of the collision queries between the world, the object kinds and the
// primitive tests, and the bits of the 64-bit collision masks. Plain values holding borrowed
// pointers to scene objects that outlive the query; nothing allocates.
#pragma once
#include "Core/Math_Z.h"
#include "Core/StaticArray_Z.h"

class Node_Z;
class Object_Z;
class ObjectDatas_Z;

// Bits of the high word of the collision include and exclude masks and of a hit's
// CollisionFlag. The low word holds collision classes, matched against a material's word.
// Each object kind reads the bits it knows when it is asked.
enum : u32 {
    COLFLAG_HI_NO_PATCHES       = 0x2,      // exclude: a surface's patches are not tested
    COLFLAG_HI_EDGES            = 0x4,      // include: surface edges tested; result: an edge hit
    COLFLAG_HI_VOLUME           = 0x8,      // include: volumes answer the sweep; result: a volume hit
    COLFLAG_HI_ROTSHAPE_ELEMENT = 0x10,     // include: rotating shapes answer the sweep; result: an element
    COLFLAG_HI_MESH_CYLINDRE    = 0x20,     // include: a mesh's cylinder volumes are tested
    COLFLAG_HI_MESH_BOX         = 0x40,     // include: its box volumes
    COLFLAG_HI_MESH_SPHERE      = 0x80,     // include: its sphere volumes
    COLFLAG_HI_MESH             = 0x100,    // included and not excluded: meshes are tested
    COLFLAG_HI_LOD_CYLINDRE     = 0x200,    // level-of-detail volume picks (also in such hits)
    COLFLAG_HI_LOD_BOX          = 0x400,
    COLFLAG_HI_LOD_SPHERE       = 0x800,
    COLFLAG_HI_LOD_COLLECT      = 0x1000,   // level-of-detail volume sets
    COLFLAG_HI_LOD_DYNAMIC      = 0x2000,
    COLFLAG_HI_LOD_COLLECTABLE  = 0x4000,
    COLFLAG_HI_LOD_COLLISION    = 0x8000,
    COLFLAG_HI_PATCH_UV         = 0x10000,  // result: the mover re-evaluates the point on the patch
    COLFLAG_HI_MERGE_CONTACTS   = 0x20000,  // include: the sphere query merges and filters contacts
    COLFLAG_HI_MESH_LINES       = 0x80000,  // include: meshes (object flag 0x4) answer segments
    COLFLAG_HI_SKIN_DUR         = 0x100000, // include: a skin's "DUR" bone spheres answer segments
};

// A high-word bit as a 64-bit mask value.
constexpr u64 ColFlagHigh(u32 bits) { return u64(bits) << 32; }
// A material's 32-bit collision word widened to 64 bits: its sign bit fills the high word.
constexpr u64 ColFlagFromMaterial(u32 word) { return u64(s64(s32(word))); }

// The fixed CollisionFlag words of the hits that carry no material.
constexpr u64 COLFLAG_EDGE_HIT = ColFlagHigh(COLFLAG_HI_EDGES);
constexpr u64 COLFLAG_VOLUME_HIT = ColFlagHigh(COLFLAG_HI_VOLUME);
constexpr u64 COLFLAG_SKIN_DUR_HIT = ColFlagHigh(COLFLAG_HI_SKIN_DUR);

// The nearest hit of a segment, swept-sphere or sphere-sweep query. One record serves all
// candidates of a query; a candidate replaces it only with a strictly nearer hit. The
// constructor clears has-hit, flags and pointers and leaves the rest unset; every query
// clears has-hit itself, so a record may be reused.
struct ColLineResult_Z {
    Vec3f           m_Point;                // world contact point; a swept sphere's centre at contact
    f32             m_Distance;             // along the query from its origin
    Vec3f           m_Normal;               // unit, world space
    s32             m_Element;              // part of the object touched (-1 for volumes)
    f32             m_U, m_V;               // patch coordinates of the hit
    u64             m_CollisionFlag = 0;    // high word: collider bits; low word: collision classes
    Node_Z*         m_pNode = nullptr;
    Object_Z*       m_pObject = nullptr;
    ObjectDatas_Z*  m_pObjectDatas = nullptr;
    u8              m_HasHit = 0;
    u32             m_VolumeCrossing;       // trigger volumes: 1 entered, 2 inside, 3 left

    u32             GetHighFlags() const    { return u32(m_CollisionFlag >> 32); }
};

// One contact of a sphere-overlap (or capsule-overlap) query.
struct ColSphereResult_Z {
    Vec3f           m_Point;                // on the obstacle, world space
    f32             m_Distance;             // from the query sphere's centre to the point
    Vec3f           m_Normal;               // unit, from the obstacle towards the centre
    Node_Z*         m_pNode = nullptr;      // filled by the object-level test
    u64             m_CollisionFlag;
};

// The contact list of the sphere queries: when full, each further contact overwrites slot 127.
typedef StaticArray_Z<ColSphereResult_Z, 128> ColSphereResultArray_Z;

// The scratch answer of one primitive test, in the local space of the object under test:
// the first six fields of ColLineResult_Z. Nothing is initialised; the primitive tests
// write point, distance and normal only, the object the rest.
struct CollisionReport_Z {
    Vec3f           m_Point;
    f32             m_Distance;
    Vec3f           m_Normal;
    s32             m_Element;
    f32             m_U, m_V;
    u64             m_CollisionFlag;
};

// One slot of the cling-line query (one per query segment). The caller clears has-hit,
// node and object before the query.
struct ClingLineResult_Z {
    Vec3f           m_Point;                // closest point of the touched edge, world space
    f32             m_Distance;             // between the query segment and the edge
    Vec3f           m_Normal;               // unit, horizontal
    f32             m_EdgeParam;            // 0 at the edge's start, 1 at its end
    Node_Z*         m_pNode;
    Object_Z*       m_pObject;              // the surface owning the edge
    u32             m_EdgeIndex;            // in the surface's cling edge list
    u8              m_HasHit;
};
