#include "Render/Node_Z.h"

Node_Z::Node_Z() = default;

void Node_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
