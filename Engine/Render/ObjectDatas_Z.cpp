#include "Render/ObjectDatas_Z.h"

ObjectDatas_Z::ObjectDatas_Z() = default;

void ObjectDatas_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
