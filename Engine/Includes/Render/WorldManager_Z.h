// WorldManager_Z: the loaded worlds (gData.m_pWorldManager). Least form: holds nothing yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class WorldManager_Z : public HeapObject_Z {
public:
                    WorldManager_Z();
    virtual         ~WorldManager_Z();
};
