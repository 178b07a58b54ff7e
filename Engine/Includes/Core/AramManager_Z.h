// AramManager_Z: the auxiliary memory (gData.m_pAramManager).
// Least form: Init does nothing.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class AramManager_Z : public HeapObject_Z {
public:
                    AramManager_Z();
    virtual         ~AramManager_Z();
    void            Init();
};
