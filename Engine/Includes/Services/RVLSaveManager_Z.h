// RVLSaveManager_Z: the save service (gData.m_pSaveManager).
// Least form: Init allocates nothing yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class RVLSaveManager_Z : public HeapObject_Z {
public:
                    RVLSaveManager_Z();
    virtual         ~RVLSaveManager_Z();
    virtual void    Init();
};
