#include "Render/Fog_Z.h"

Fog_Z::Fog_Z() = default;

void Fog_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
