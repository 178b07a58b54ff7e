#include "Move/ObjectsMove_Z.h"

ObjectsMove_Z::ObjectsMove_Z() { m_MoveFlags |= MOVE_OBJECTS; }

void ObjectsMove_Z::Load(void** ppData) { ObjectMove_Z::Load(ppData); }
