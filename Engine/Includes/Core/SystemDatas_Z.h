// SystemDatas_Z: the system data: default objects and the object and material libraries
// (gData.m_pSystemDatas). Least form: holds nothing yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class SystemDatas_Z : public HeapObject_Z {
public:
                    SystemDatas_Z();
    virtual         ~SystemDatas_Z();
};
