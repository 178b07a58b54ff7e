// SurfaceCache_Z: render cache of tessellated patches (gData.m_pSurfaceCache).
// Least form: the entries and their buffers come with the patch surfaces.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class SurfaceCache_Z : public HeapObject_Z {
public:
                    SurfaceCache_Z();
    virtual         ~SurfaceCache_Z();
};
