#include "Services/Sound_Z.h"

Sound_Z::Sound_Z() = default;

void Sound_Z::Load(void** ppData) { ResourceObject_Z::Load(ppData); }
