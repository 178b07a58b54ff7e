#include "Geometry/Particles_Z.h"

Particles_Z::Particles_Z() = default;

void Particles_Z::Load(void** ppData) { Object_Z::Load(ppData); }
