// ParticlesManager_Z: the particle element pool "ParticlesManager" (gData.m_pParticlesManager).
// Start-up creates it; the frame loop updates its running time.
// Least form: no element yet.
#pragma once
#include "Geometry/DataManager_Z.h"

struct _ParticleElement_Z {};

class ParticlesManager_Z : public DataManager_Z<_ParticleElement_Z> {
public:
    explicit        ParticlesManager_Z(const char* name);
                    ~ParticlesManager_Z() override;
};
