#include "Geometry/ParticlesDataRVL_Z.h"

ParticlesDataRVL_Z::ParticlesDataRVL_Z() = default;

void ParticlesDataRVL_Z::Load(void** ppData) { ParticlesData_Z::Load(ppData); }
