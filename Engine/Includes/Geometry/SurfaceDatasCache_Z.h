// SurfaceDatasCache_Z: render cache of per-instance patch data (gData.m_pSurfaceDatasCache).
// Least form: the entries and their buffers come with the patch surfaces.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class SurfaceDatasCache_Z : public HeapObject_Z {
public:
                    SurfaceDatasCache_Z();
    virtual         ~SurfaceDatasCache_Z();
};
