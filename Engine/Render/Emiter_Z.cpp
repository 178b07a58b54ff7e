#include "Render/Emiter_Z.h"

Emiter_Z::Emiter_Z() = default;

void Emiter_Z::Load(void** ppData) { Object_Z::Load(ppData); }
