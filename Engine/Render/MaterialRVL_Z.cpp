#include "Render/MaterialRVL_Z.h"

MaterialRVL_Z::MaterialRVL_Z() = default;

void MaterialRVL_Z::Load(void** ppData) { Material_Z::Load(ppData); }
