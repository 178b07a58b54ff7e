#include "Render/Warp_Z.h"

Warp_Z::Warp_Z() = default;

void Warp_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
