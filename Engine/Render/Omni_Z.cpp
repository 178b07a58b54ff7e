#include "Render/Omni_Z.h"
#include "Core/Sys_Z.h"

// NOTE: the radius pairs are not set by the original constructor; they start at 0 here.
Omni_Z::Omni_Z() : m_Color(1.0f, 1.0f, 1.0f), m_Attenuation{0.0f, 0.0f}, m_Range{0.0f, 0.0f}, m_Enabled(1)
{
    m_Type = OBJECT_OMNI;
}

Omni_Z::~Omni_Z() = default;

void Omni_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    Sys_Z::Read(ppData, m_Color.x);
    Sys_Z::Read(ppData, m_Color.y);
    Sys_Z::Read(ppData, m_Color.z);
    for (f32& r : m_Attenuation) Sys_Z::Read(ppData, r);
    for (f32& r : m_Range) Sys_Z::Read(ppData, r);
    Sys_Z::Read(ppData, m_Enabled);
}

void Omni_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}

void Omni_Z::UpdateObject(Node_Z*, ObjectDatas_Z*) { m_BSphere.m_Radius = m_Range[GetTargetType()]; }
