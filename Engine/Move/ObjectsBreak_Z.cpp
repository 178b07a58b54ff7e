#include "Move/ObjectsBreak_Z.h"

ObjectsBreak_Z::ObjectsBreak_Z() = default;

void ObjectsBreak_Z::Load(void** ppData) { ObjectsBounce_Z::Load(ppData); }
