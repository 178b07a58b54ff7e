// RVLParticlesManager_Z: the particle display-list pool "ParticlesRVLManager"
// (gData.m_pParticlesRVLManager): two 25,408-byte display-list buffers made at console
// start-up and freed with it. The particle drawing keeps its own list per instance and takes
// nothing from it.
#pragma once
#include "Geometry/DataManager_Z.h"

struct _ParticlesGDL_Z {
    void*           m_pBuffer = nullptr;            // 32-byte aligned, main heap
    u32             m_nBufferSize = 0;
    u32             m_nUsedSize = 0;
    u16             m_Prev = DATAMANAGER_NO_LINK;
    u16             m_Next = DATAMANAGER_NO_LINK;
};

class RVLParticlesManager_Z : public DataManager_Z<_ParticlesGDL_Z> {
public:
    static constexpr u32 BUFFER_SIZE = 25408;

    explicit        RVLParticlesManager_Z(const char* name);
                    ~RVLParticlesManager_Z() override;   // each buffer first
};
