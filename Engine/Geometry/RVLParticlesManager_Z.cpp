/*
 * Pool of particle display-list records. Each record gets a 32-byte-aligned buffer of BUFFER_SIZE
 * bytes, or a size of 0 if allocation fails. The destructor frees only the buffers that were
 * allocated.
 */
#include "Geometry/RVLParticlesManager_Z.h"

RVLParticlesManager_Z::RVLParticlesManager_Z(const char* name) : DataManager_Z<_ParticlesGDL_Z>(name, 2, 2.0f)
{
    for (s32 i = 0; i < m_Records.GetSize(); ++i) {
        _ParticlesGDL_Z& g = m_Records[i];
        g.m_pBuffer = AllocAlignL_Z(BUFFER_SIZE, 32, "Particles GDL");
        g.m_nBufferSize = g.m_pBuffer ? BUFFER_SIZE : 0;
    }
}

RVLParticlesManager_Z::~RVLParticlesManager_Z()
{
    for (s32 i = 0; i < m_Records.GetSize(); ++i)
        if (m_Records[i].m_pBuffer) Free_Z(m_Records[i].m_pBuffer);
}
