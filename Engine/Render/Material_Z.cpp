#include "Render/Material_Z.h"

Material_Z::Material_Z() = default;

void Material_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }

void Material_Z::Clone(Material_ZHdl& out) { out = Material_ZHdl(); }
