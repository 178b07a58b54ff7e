// LanguageManager_Z: the registered languages and the current one (gData.m_pLanguageManager).
#pragma once
#include "Core/MemoryManager_Z.h"

class LanguageManager_Z : public HeapObject_Z {
public:
    LanguageManager_Z();
    ~LanguageManager_Z();
};
