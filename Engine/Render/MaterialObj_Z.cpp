#include "Render/MaterialObj_Z.h"

MaterialObj_Z::MaterialObj_Z() = default;

void MaterialObj_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
