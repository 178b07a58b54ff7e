/*
 * Particle record pool; only forwards its name and settings to DataManager_Z.
 */
#include "Geometry/ParticlesManager_Z.h"

ParticlesManager_Z::ParticlesManager_Z(const char* name) : DataManager_Z<_ParticleElement_Z>(name, 2, 2.0f) {}
ParticlesManager_Z::~ParticlesManager_Z() {}
