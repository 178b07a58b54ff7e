// LipSyncManager_Z: lip-sync of speaking characters (gData.m_pLipSyncManager).
// Least form: idle.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class LipSyncManager_Z : public HeapObject_Z {
public:
                    LipSyncManager_Z();
    virtual         ~LipSyncManager_Z();
    void            Update(f32 dt);
};
