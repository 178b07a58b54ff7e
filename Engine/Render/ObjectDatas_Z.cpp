/*
 * Base per-node object data. Load reads flags and a bounding sphere after the resource header.
 * Most hooks are empty defaults: fade returns -1, which Node_Z::GetFadeValue reads as no value,
 * and the sphere test returns 0. Clone copies only the sphere, and only into a clone the caller
 * has already created.
 */
#include "Render/ObjectDatas_Z.h"
#include "Core/Sys_Z.h"

ObjectDatas_Z::ObjectDatas_Z() : m_BSphere(VEC3F_NULL, 0.0f) {}

ObjectDatas_Z::~ObjectDatas_Z() = default;

void ObjectDatas_Z::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    // The reads follow the record layout.
    Sys_Z::Read(ppData, m_Flags);
    // Field by field: the load bounds apply to every read.
    Sys_Z::Read(ppData, m_BSphere.m_Center.x);
    Sys_Z::Read(ppData, m_BSphere.m_Center.y);
    Sys_Z::Read(ppData, m_BSphere.m_Center.z);
    Sys_Z::Read(ppData, m_BSphere.m_Radius);
}

void ObjectDatas_Z::UpdatePointers(Object_Z*, long) {}
void ObjectDatas_Z::UpdateObject(Node_Z*) {}
void ObjectDatas_Z::SetFadeValue(float) {}
float ObjectDatas_Z::GetFadeValue() { return -1.0f; }

// An empty clone handle leaves everything unchanged.
void ObjectDatas_Z::Clone(ObjectDatas_ZHdl& clone, Object_ZHdl&)
{
    if (ObjectDatas_Z* c = clone) c->m_BSphere = m_BSphere;
}

void ObjectDatas_Z::Draw(DrawInfo_Z&) {}
char ObjectDatas_Z::IsBSphere(Node_Z*, Frustrum_Z*, DrawInfo_Z*) { return 0; }
Sphere_Z& ObjectDatas_Z::GetBSphere() { return m_BSphere; }
// The argument is ignored. Hiding sets both bits, and UnHideObject clears both together.
void ObjectDatas_Z::HideObject(long) { m_Flags |= DATAFLAG_HIDDEN | DATAFLAG_HIDE_LOCK; }
void ObjectDatas_Z::UnHideObject(long) { m_Flags &= ~(DATAFLAG_HIDDEN | DATAFLAG_HIDE_LOCK); }
void ObjectDatas_Z::SetShadowData(Node_Z*, const Vec3f&, const ColLineResult_Z&, float) {}
