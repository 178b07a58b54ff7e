/*
 * Base renderable object. Load reads a local bounding sphere (Node_Z::Ref moves it by the node's
 * world matrix), a geometry block of GEOMETRY_BLOCK_SIZE bytes, then type and flags, in record
 * order. The remaining virtuals are defaults: nothing is drawn or updated, fade is -1 (no value),
 * transparency is 0, and every collision and cling query reports 0 hits without touching its
 * result arguments.
 */
#include "Render/Object_Z.h"
#include "Core/Sys_Z.h"
#include <cstring>

Object_Z::Object_Z() : m_BSphere(VEC3F_NULL, 0.0f)
{
    // An object that is never loaded keeps an all-zero geometry block.
    memset(m_GeometryBlock, 0, sizeof(m_GeometryBlock));
}

Object_Z::~Object_Z() = default;

void Object_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    // Field by field: the load bounds apply to every read.
    Sys_Z::Read(ppData, m_BSphere.m_Center.x);
    Sys_Z::Read(ppData, m_BSphere.m_Center.y);
    Sys_Z::Read(ppData, m_BSphere.m_Center.z);
    Sys_Z::Read(ppData, m_BSphere.m_Radius);
    Sys_Z::ReadBytes(ppData, m_GeometryBlock, GEOMETRY_BLOCK_SIZE);
    Sys_Z::Read(ppData, m_Type);
    Sys_Z::Read(ppData, m_Flags);
}

void Object_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}
void Object_Z::DrawReceiveShadow(DrawInfo_Z&, ObjectDatas_Z*, long) {}
void Object_Z::SetFadeValue(float) {}
float Object_Z::GetFadeValue() { return -1.0f; }
void Object_Z::UpdateObject(Node_Z*, ObjectDatas_Z*) {}
void Object_Z::SetColor(const Vec3f&) {}
char Object_Z::IsTransparent() { return 0; }

u8 Object_Z::GetCollisionLines(Node_Z*, ObjectDatas_Z*, const Segment_Z&, ColLineResult_Z&, unsigned long long,
                               unsigned long long)
{
    return 0;
}

u8 Object_Z::GetClingLines(Node_Z*, ObjectDatas_Z*, Segment_Z*, Sphere_Z&, unsigned long, ClingLineResult_Z*)
{
    return 0;
}

u8 Object_Z::GetCollisionSphere(Node_Z*, ObjectDatas_Z*, const Sphere_Z&, StaticArray_Z<ColSphereResult_Z, 128>&,
                                unsigned long long, unsigned long long)
{
    return 0;
}

u8 Object_Z::GetCollisionMovingSphere(Node_Z*, ObjectDatas_Z*, const Capsule_Z&, ColLineResult_Z&, unsigned long long,
                                      unsigned long long)
{
    return 0;
}

u8 Object_Z::GetCollisionCapsule(Node_Z*, ObjectDatas_Z*, const Capsule_Z&, StaticArray_Z<ColSphereResult_Z, 128>&,
                                 unsigned long long, unsigned long long)
{
    return 0;
}

s32 Object_Z::GetCollisions(Node_Z*, const Sphere_Z&, const Vec3f&, float, ColLineResult_Z*, long, unsigned long long,
                            unsigned long long)
{
    return 0;
}

// The two out arguments are left untouched, and the zero vector is returned.
Vec3f Object_Z::GetGeometrySize(Vec3f&, Vec3f&) { return VEC3F_NULL; }
