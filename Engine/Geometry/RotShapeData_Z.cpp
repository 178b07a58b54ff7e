#include "Geometry/RotShapeData_Z.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"

RotShapeData_Z::RotShapeData_Z() = default;

RotShapeData_Z::~RotShapeData_Z()
{
    m_SpriteFlags.Flush();
    m_Records.Flush();
}

void RotShapeData_Z::Load(void** ppData)
{
    m_SpriteFlags.Flush();
    m_Records.Flush();
    PointsDatas_Z::Load(ppData);
    u32 n = 0;
    Sys_Z::Read(ppData, n);
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, n, 2 + RECORD_SIZE, "RotShapeData", "sprite")) return;
    SetNbRotShape((long)n);
    for (u16& f : m_SpriteFlags) Sys_Z::Read(ppData, f);
    for (RotShapeRecord_Z& r : m_Records) {
        Sys_Z::Read(ppData, r.m_Position);
        Sys_Z::Read(ppData, r.m_Normal);
        Sys_Z::Read(ppData, r.m_Size);
    }
}

void RotShapeData_Z::SetNbRotShape(long n)
{
    const s32 old = m_SpriteFlags.GetSize();
    m_SpriteFlags.SetSize((int)n);
    m_Records.SetSize((int)n);
    for (s32 i = old; i < (s32)n; ++i) {
        m_SpriteFlags[i] = 0;
        m_Records[i] = RotShapeRecord_Z{VEC3F_NULL, Vec3f(0.0f, 1.0f, 0.0f), 0.0f};
    }
}

void RotShapeData_Z::HideObject(long k)
{
    if (k < 0) {
        for (u16& f : m_SpriteFlags) f |= SPRITE_HIDDEN;
    } else if (k < m_SpriteFlags.GetSize()) {
        m_SpriteFlags[(int)k] |= SPRITE_HIDDEN;
    }
}

void RotShapeData_Z::UnHideObject(long k)
{
    if (k < 0) {
        for (u16& f : m_SpriteFlags) f &= (u16)~SPRITE_HIDDEN;
    } else if (k < m_SpriteFlags.GetSize()) {
        m_SpriteFlags[(int)k] &= (u16)~SPRITE_HIDDEN;
    }
}
