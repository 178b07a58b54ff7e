#include "Move/LodMove_Z.h"

LodMove_Z::LodMove_Z() { m_MoveFlags |= MOVE_LOD_MOVE; }

void LodMove_Z::Load(void** ppData) { ObjectThrow_Z::Load(ppData); }
