// ColSurfaceDatasCache_Z: collision cache of per-instance patch points (gData.m_pColSurfaceDatasCache).
// Least form: the entries and their point store come with the patch surfaces.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class ColSurfaceDatasCache_Z : public HeapObject_Z {
public:
                    ColSurfaceDatasCache_Z();
    virtual         ~ColSurfaceDatasCache_Z();
};
