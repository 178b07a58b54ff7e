// PointsCache_Z: cache of transformed point arrays (gData.m_pPointsCache).
// Least form: the entries and their point store come with their users.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class PointsCache_Z : public HeapObject_Z {
public:
                    PointsCache_Z();
    virtual         ~PointsCache_Z();
};
