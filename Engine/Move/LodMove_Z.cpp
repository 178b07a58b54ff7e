#include "Move/LodMove_Z.h"

LodMove_Z::LodMove_Z() { m_nKindFlags |= MOVE_KIND_LOD_MOVE; }

void LodMove_Z::Load(void** ppData) { ObjectThrow_Z::Load(ppData); }
