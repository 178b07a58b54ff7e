#include "Geometry/MeshDataRVL_Z.h"
#include "Core/MemoryManager_Z.h"

MeshDataRVL_Z::MeshDataRVL_Z() = default;

MeshDataRVL_Z::~MeshDataRVL_Z()
{
    if (m_pColors) Free_Z(m_pColors);
    m_pColors = nullptr;
}

u32* MeshDataRVL_Z::GetColorBuffer(s32 count)
{
    if (count <= 0) return nullptr;
    if (m_pColors && m_nColors >= count) return m_pColors;
    if (m_pColors) Free_Z(m_pColors);
    // Room for one host word a point: the fog factors are written as such, then packed.
    m_pColors = (u32*)AllocAlignL_Z((unsigned long)count * sizeof(unsigned long), 32, "MeshData colours");
    m_nColors = m_pColors ? count : 0;
    return m_pColors;
}
