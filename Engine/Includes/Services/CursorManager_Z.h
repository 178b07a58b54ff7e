// CursorManager_Z: the players' pointer cursors (gData.m_pCursorManager).
// Least form: no cursor yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class CursorManager_Z : public HeapObject_Z {
public:
                    CursorManager_Z();
    virtual         ~CursorManager_Z();
    void            Init();
    void            Update(f32 dt);
};
