#include "Render/Emiter_Z.h"
#include "Core/Sys_Z.h"

Emiter_Z::Emiter_Z() : m_Shape{0.0f, 1.0f, 1.0f, 40.0f} { m_Type = OBJECT_EMITER; }

Emiter_Z::~Emiter_Z() = default;

void Emiter_Z::Load(void** ppData)
{
    Object_Z::Load(ppData);
    for (f32& v : m_Shape) Sys_Z::Read(ppData, v);
}

void Emiter_Z::Draw(DrawInfo_Z&, ObjectDatas_Z*) {}

s32 Emiter_Z::GetCollision(Node_Z*, Sphere_Z&, Vec3f&, float, ColLineResult_Z*, long) { return 0; }
