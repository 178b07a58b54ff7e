#include "Anim/Animation_Z.h"

Animation_Z::Animation_Z() = default;

void Animation_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
