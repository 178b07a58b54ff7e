#include "Move/ObjectsBounce_Z.h"

ObjectsBounce_Z::ObjectsBounce_Z() = default;

void ObjectsBounce_Z::Load(void** ppData) { ObjectsMove_Z::Load(ppData); }
