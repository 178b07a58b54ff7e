#include "Render/Object_Z.h"

Object_Z::Object_Z() = default;

void Object_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
