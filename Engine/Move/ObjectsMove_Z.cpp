#include "Move/ObjectsMove_Z.h"

ObjectsMove_Z::ObjectsMove_Z() = default;

void ObjectsMove_Z::Load(void** ppData) { ObjectMove_Z::Load(ppData); }
