/*
 * A light object that draws nothing and loads a local rotation, colour, direction, ambient, a
 * one-byte subtree flag and a sphere offset after the base object data. On update it turns +z by
 * the node's world rotation followed by its own rotation. That result replaces the loaded
 * direction, and the bounding sphere of radius 1 is placed one unit along it from the offset.
 */
#include "Render/Light_Z.h"
#include "Core/Sys_Z.h"
#include "Render/Node_Z.h"

Light_Z::Light_Z()
    : m_Rotation(QUAT_NULL), m_Color(1.0f, 1.0f, 1.0f), m_Direction(0.0f, 0.0f, 1.0f), m_Ambient(VEC3F_NULL),
      m_SubTreeLight(1), m_SphereOffset(VEC3F_NULL)
{
    m_Type = OBJECT_LIGHT;
    m_Flags |= OBJFLAG_NO_COLLISION_GRID;
}

Light_Z::~Light_Z() = default;

void Light_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    LoadFields(ppData);
}

void Light_Z::LoadFields(void** ppData)
{
    Sys_Z::Read(ppData, m_Rotation.w);
    Sys_Z::Read(ppData, m_Rotation.x);
    Sys_Z::Read(ppData, m_Rotation.y);
    Sys_Z::Read(ppData, m_Rotation.z);
    Sys_Z::Read(ppData, m_Color);
    Sys_Z::Read(ppData, m_Direction);
    Sys_Z::Read(ppData, m_Ambient);
    Sys_Z::Read(ppData, m_SubTreeLight);
    // Three bytes follow the one-byte subtree flag in the data and are skipped.
    Sys_Z::Skip(ppData, 3);
    Sys_Z::Read(ppData, m_SphereOffset);
}

void Light_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}

void Light_Z::UpdateObject(Node_Z* node, ObjectDatas_Z*)
{
    if (!node) return;
    Quat q(node->GetRotInWorld());
    q *= m_Rotation;
    m_Direction = q * Vec3f(0.0f, 0.0f, 1.0f);
    m_BSphere.m_Center = m_SphereOffset + m_Direction;
    m_BSphere.m_Radius = 1.0f;
}
