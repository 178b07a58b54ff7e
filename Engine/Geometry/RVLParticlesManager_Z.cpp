#include "Geometry/RVLParticlesManager_Z.h"

RVLParticlesManager_Z::RVLParticlesManager_Z(const char* name) : DataManager_Z<_ParticlesGDL_Z>(name) {}
RVLParticlesManager_Z::~RVLParticlesManager_Z() {}
