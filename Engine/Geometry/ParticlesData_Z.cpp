#include "Geometry/ParticlesData_Z.h"

ParticlesData_Z::ParticlesData_Z() = default;

void ParticlesData_Z::Load(void** ppData) { ObjectDatas_Z::Load(ppData); }
