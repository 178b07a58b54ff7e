#include "Move/ObjectMove_Z.h"

ObjectMove_Z::ObjectMove_Z() = default;

void ObjectMove_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
