// DisplayList_Z: a recorded display list: its buffer, the buffer's capacity and the used size
// handed to GXCallDisplayList (0: empty). A fresh one is all zero; the owner allocates the
// buffer from the main heap, aligned to 32, and frees it (Free) when the list is done.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

struct DisplayList_Z {
    void*           m_pBuffer = nullptr;
    u32             m_nCapacity = 0;                // bytes
    u32             m_nSize = 0;                    // bytes recorded

    // Frees the buffer (main heap) and zeroes the three words.
    void            Free()
    {
        if (m_pBuffer) Free_Z(m_pBuffer);
        m_pBuffer = nullptr;
        m_nCapacity = 0;
        m_nSize = 0;
    }
};
