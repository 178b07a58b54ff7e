// MeshDataRVL_Z: the console mesh data: adds the per-point colour buffer that carries the
// fog factors of each draw (one 32-bit colour a point, 32-byte aligned, main heap), made on
// the first draw and freed with the data. Created for "MeshData". Main thread only.
#pragma once
#include "Geometry/MeshData_Z.h"

HANDLE_CLASS_Z(MeshDataRVL_Z)

class MeshDataRVL_Z : public MeshData_Z {
    REGISTRY_CLASS_Z(MeshDataRVL_Z, MeshData_Z)
public:
                    MeshDataRVL_Z();
                    ~MeshDataRVL_Z() override;      // the colour buffer, then the base
    void            Draw(DrawInfo_Z&) override {}
    // The colour buffer for count points (allocated when absent or too small); null when the
    // heap refuses it.
    u32*            GetColorBuffer(s32 count);
    u32*            GetColors() const               { return m_pColors; }

protected:
    u32*            m_pColors = nullptr;
    s32             m_nColors = 0;                  // entries the buffer holds
};
