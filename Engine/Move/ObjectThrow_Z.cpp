#include "Move/ObjectThrow_Z.h"

ObjectThrow_Z::ObjectThrow_Z() = default;

void ObjectThrow_Z::Load(void** ppData) { ObjectMove_Z::Load(ppData); }
