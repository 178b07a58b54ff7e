// ClassManager_Z: the class registry, built on the handle table (gData.m_pClassManager).
#pragma once
#include "Core/MemoryManager_Z.h"

class ClassManager_Z : public HeapObject_Z {
public:
    ClassManager_Z();
    virtual ~ClassManager_Z();
    void CheckHandles();            // mark-and-sweep of unreachable objects
    void CheckRemainingObjects();   // reports objects still alive at shutdown
};

void RegisterClasses();   // the engine class table; ends with the game's RegisterGameClasses
