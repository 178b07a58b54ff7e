#include "Geometry/Skin_Z.h"

Skin_Z::Skin_Z() = default;

void Skin_Z::Load(void** ppData) { Object_Z::Load(ppData); }
