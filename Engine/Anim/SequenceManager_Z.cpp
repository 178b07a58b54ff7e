#include "Anim/SequenceManager_Z.h"

SequenceManager_Z::SequenceManager_Z() = default;

void SequenceManager_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
