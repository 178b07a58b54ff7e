// MaterialManager_Z: the materials and material animations (gData.m_pMaterialManager).
// Least form: only the paused flag that the program pause sets.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class MaterialManager_Z : public HeapObject_Z {
public:
                    MaterialManager_Z();
    virtual         ~MaterialManager_Z();
    u8              m_bPaused = 0;                 // 1: material animations stop
};
