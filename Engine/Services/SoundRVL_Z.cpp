#include "Services/SoundRVL_Z.h"

SoundRVL_Z::SoundRVL_Z() = default;

void SoundRVL_Z::Load(void** ppData) { Sound_Z::Load(ppData); }
