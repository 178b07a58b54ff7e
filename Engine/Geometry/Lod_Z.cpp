#include "Geometry/Lod_Z.h"

Lod_Z::Lod_Z() = default;

Lod_Z::~Lod_Z() { m_Levels.Flush(); }

void Lod_Z::Load(void** ppData) { Object_Z::Load(ppData); }

int Lod_Z::MarkHandles()
{
    if (!Object_Z::MarkHandles()) return 0;
    for (auto& l : m_Levels)
        if (BaseObject_Z* o = l) o->MarkHandles();
    return 1;
}
