#include "Move/GraphDummy_Z.h"

GraphDummy_Z::GraphDummy_Z() = default;

void GraphDummy_Z::Load(void** ppData) { Object_Z::Load(ppData); }
