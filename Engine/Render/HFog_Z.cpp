#include "Render/HFog_Z.h"

HFog_Z::HFog_Z() = default;

void HFog_Z::Load(void** ppData) { Object_Z::Load(ppData); }
