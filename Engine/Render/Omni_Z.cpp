#include "Render/Omni_Z.h"

Omni_Z::Omni_Z() = default;

void Omni_Z::Load(void** ppData) { Object_Z::Load(ppData); }
