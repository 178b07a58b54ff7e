#include "Move/LodMove_Z.h"

LodMove_Z::LodMove_Z() = default;

void LodMove_Z::Load(void** ppData) { ObjectThrow_Z::Load(ppData); }
