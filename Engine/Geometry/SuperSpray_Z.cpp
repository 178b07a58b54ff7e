#include "Geometry/SuperSpray_Z.h"

SuperSpray_Z::SuperSpray_Z() = default;

void SuperSpray_Z::Load(void** ppData) { PlayParticles_Z::Load(ppData); }
