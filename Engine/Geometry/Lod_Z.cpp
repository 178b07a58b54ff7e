#include "Geometry/Lod_Z.h"

Lod_Z::Lod_Z() = default;

void Lod_Z::Load(void** ppData) { Object_Z::Load(ppData); }
