// ColSurfaceCache_Z: collision cache of tessellated patch points (gData.m_pColSurfaceCache).
// Least form: the entries and their point store come with the patch surfaces.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class ColSurfaceCache_Z : public HeapObject_Z {
public:
                    ColSurfaceCache_Z();
    virtual         ~ColSurfaceCache_Z();
};
