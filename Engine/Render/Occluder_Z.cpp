#include "Render/Occluder_Z.h"

Occluder_Z::Occluder_Z() = default;

void Occluder_Z::Load(void** ppData) { SplineZone_Z::Load(ppData); }
