#include "Geometry/Skin_Z.h"

Skin_Z::Skin_Z() = default;

void Skin_Z::Load(void** ppData) { Object_Z::Load(ppData); }

Object_ZHdl& Skin_Z::GetObject(int)
{
    static Object_ZHdl none;
    none = Object_ZHdl();
    return none;
}
