// RVLParticlesManager_Z: the particle display-list pool "ParticlesRVLManager"
// (gData.m_pParticlesRVLManager).
// Least form: no element and no display list yet.
#pragma once
#include "Geometry/DataManager_Z.h"

struct _ParticlesGDL_Z {};

class RVLParticlesManager_Z : public DataManager_Z<_ParticlesGDL_Z> {
public:
    explicit        RVLParticlesManager_Z(const char* name);
                    ~RVLParticlesManager_Z() override;
};
