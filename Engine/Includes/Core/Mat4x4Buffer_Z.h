// Mat4x4Buffer_Z: the pool of world matrices (held in gData.m_pMatrixBuffer).
#pragma once
#include "Core/MemoryManager_Z.h"

class Mat4x4Buffer_Z : public HeapObject_Z {
public:
    Mat4x4Buffer_Z();
    ~Mat4x4Buffer_Z();
};
