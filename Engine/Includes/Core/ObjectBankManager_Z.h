// ObjectBankManager_Z: the object banks (gData.m_pObjectBankManager). Least form: holds nothing yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class ObjectBankManager_Z : public HeapObject_Z {
public:
                    ObjectBankManager_Z();
    virtual         ~ObjectBankManager_Z();
};
