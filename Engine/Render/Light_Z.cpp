#include "Render/Light_Z.h"

Light_Z::Light_Z() = default;

void Light_Z::Load(void** ppData) { Object_Z::Load(ppData); }
