// ColLineResult_Z, ColSphereResult_Z, ClingLineResult_Z: the result records of the collision
// queries. Plain values holding borrowed pointers to scene objects that outlive the query;
// nothing allocates.
#pragma once
#include "Core/Math_Z.h"

class Node_Z;
class Object_Z;
class ObjectDatas_Z;

// Collider bits of the high word of a hit's collision flags.
enum : u32 {
    COLFLAG_HI_ROTSHAPE_ELEMENT = 0x10,     // an element of a rotating-shape set
    COLFLAG_HI_LOD_COLLECTABLE  = 0x4000,   // a collectable volume of a level-of-detail object
};

// The nearest hit of a segment, swept-sphere or sphere-sweep query.
struct ColLineResult_Z {
    Vec3f           m_Point;                // world contact point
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

// One contact of a sphere-overlap query.
struct ColSphereResult_Z {
    Vec3f           m_Point;
    f32             m_Distance;
    Vec3f           m_Normal;
    Node_Z*         m_pNode = nullptr;
    u64             m_CollisionFlag;
};

// One slot of the cling-line query.
struct ClingLineResult_Z {
    Vec3f           m_Point;
    f32             m_Distance;
    Vec3f           m_Normal;
    f32             m_EdgeParam;
    Node_Z*         m_pNode;
    Object_Z*       m_pObject;
    u32             m_EdgeIndex;
    u8              m_HasHit;
};
