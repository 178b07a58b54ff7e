// PackManager_Z: the sound packs (gData.m_pPackManager).
// Least form: no pack yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class PackManager_Z : public HeapObject_Z {
public:
                    PackManager_Z();
    virtual         ~PackManager_Z();
    void            Shut();                        // closes every pack
};
