// Object_Z: the shared scene object that nodes show (a mesh, a light, a spline ...): its
// bounding sphere, its kind and its flags, and the virtual operations every kind answers
// (drawing, fade, per-node update, the narrow phase of the collision queries). One object
// may hang on many nodes; its per-node data is an ObjectDatas_Z. Never created alone:
// the kinds are created by the class registry, allocated in the main heap.
#pragma once
#include "Core/ResourceObject_Z.h"
#include "Core/Math_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/StaticArray_Z.h"

#include "Render/Object_ZHdl.h"

class Node_Z;
class ObjectDatas_Z;
class DrawInfo_Z;
// The collision queries' records (Collision/ColLineResult_Z.h), by reference only.
struct ColLineResult_Z;
struct ColSphereResult_Z;
struct ClingLineResult_Z;

// Object kinds (GetGeometryType); 8 is not used.
enum ObjectType_Z : u16 {
    OBJECT_POINTS = 0, OBJECT_SURFACE = 1, OBJECT_SPLINE = 2, OBJECT_SKIN = 3, OBJECT_ROTSHAPE = 4,
    OBJECT_LOD = 5, OBJECT_MESH = 6, OBJECT_CAMERA = 7, OBJECT_SPLINEZONE = 9, OBJECT_OCCLUDER = 10,
    OBJECT_CULLMASK = 11, OBJECT_CAMERAZONE = 12, OBJECT_LIGHT = 13, OBJECT_HFOG = 14,
    OBJECT_COLLISIONVOL = 15, OBJECT_EMITER = 16, OBJECT_OMNI = 17, OBJECT_GRAPH = 18,
    OBJECT_GRAPHDUMMY = 19, OBJECT_PARTICLES = 20,
};

// Object flags.
enum : u16 {
    OBJFLAG_GEOMETRY       = 0x4,     // read by the geometry kinds for their own data
    OBJFLAG_NO_DISPLAY_GRID = 0x10,   // the node is not filed in the display grid
    OBJFLAG_NO_COLLISION_GRID = 0x20, // the node is not filed in the collision grid
    OBJFLAG_DRAW_DATA_ONLY = 0x40,    // the opaque pass tests and draws the instance data only
    OBJFLAG_SPLINE_TRACK   = 0x80,    // 0x80 and 0x100: a spline built its length track
    OBJFLAG_SPLINE_TRACK2  = 0x100,
};

class Object_Z : public ResourceObject_Z {
    REGISTRY_CLASS_Z(Object_Z, ResourceObject_Z)
public:
    static constexpr int HEAD_SIZE = 104;           // the record head read by Load
    static constexpr int GEOMETRY_BLOCK_SIZE = 80;

                    Object_Z();                     // kind 0, flags 0
                    ~Object_Z() override;
    // The record head: name, bounding sphere, the 80-byte geometry block, kind, flags.
    void            Load(void** ppData) override;

    virtual void    Draw(DrawInfo_Z& info, ObjectDatas_Z* data);                     // nothing
    virtual void    DrawReceiveShadow(DrawInfo_Z& info, ObjectDatas_Z* data, long pass);
    // A projected shadow onto element of this object (patch surfaces); nothing here, and
    // nothing for meshes.
    virtual void    DrawReceiveShadowRVL(DrawInfo_Z&, float, long, BaseObject_ZHdl, Mat4x4&) {}
    virtual void    SetFadeValue(float value);                                       // nothing
    virtual float   GetFadeValue();                                                  // -1.0: no fade
    // After the node's matrix changed or the object was marked changed (node update).
    virtual void    UpdateObject(Node_Z* node, ObjectDatas_Z* data);
    virtual void    SetColor(const Vec3f& color);
    virtual char    IsTransparent();                                                 // 0
    // Narrow phase of the collision queries; the base answers 0 to each.
    virtual u8      GetCollisionLines(Node_Z* node, ObjectDatas_Z* data, const Segment_Z& seg,
                                      ColLineResult_Z& result, unsigned long long include,
                                      unsigned long long exclude);
    virtual u8      GetClingLines(Node_Z* node, ObjectDatas_Z* data, Segment_Z* segs, Sphere_Z& sphere,
                                  unsigned long nbSegs, ClingLineResult_Z* results);
    virtual u8      GetCollisionSphere(Node_Z* node, ObjectDatas_Z* data, const Sphere_Z& sphere,
                                       StaticArray_Z<ColSphereResult_Z, 128>& results,
                                       unsigned long long include, unsigned long long exclude);
    virtual u8      GetCollisionMovingSphere(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                             ColLineResult_Z& result, unsigned long long include,
                                             unsigned long long exclude);
    virtual u8      GetCollisionCapsule(Node_Z* node, ObjectDatas_Z* data, const Capsule_Z& capsule,
                                        StaticArray_Z<ColSphereResult_Z, 128>& results,
                                        unsigned long long include, unsigned long long exclude);
    virtual s32     GetCollisions(Node_Z* node, const Sphere_Z& sphere, const Vec3f& dir, float length,
                                  ColLineResult_Z* results, long nbFree, unsigned long long include,
                                  unsigned long long exclude);
    // The zero vector; min and max are filled by the kinds that know their extent.
    virtual Vec3f   GetGeometrySize(Vec3f& min, Vec3f& max);

    u16             GetGeometryType() const         { return m_Type; }
    u16             GetFlags() const                { return m_Flags; }
    void            EnableFlag(unsigned short bits) { m_Flags |= bits; }
    Sphere_Z&       GetBSphere()                    { return m_BSphere; }
    const u8*       GetGeometryBlock() const        { return m_GeometryBlock; }

protected:
    Sphere_Z        m_BSphere;                      // in the object's own space
    u8              m_GeometryBlock[GEOMETRY_BLOCK_SIZE];   // kept as stored; read by nothing here
    u16             m_Type = 0;
    u16             m_Flags = 0;
};
