#include "Services/LipSync_Z.h"

LipSync_Z::LipSync_Z() = default;

void LipSync_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
