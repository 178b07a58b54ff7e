// ABC_Message: one pooled agent message: an id, a handle and a float parameter. The 3,072
// records live inside the runtime (ABC_ScriptManager) and move between its free list, its
// timed queue and the agents' inboxes and current lists by their next link; they are
// never allocated or freed one by one.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/BaseObject_Z.h"

class ABC_Message : public HeapObject_Z {
public:
                    ABC_Message()                   { Reset(); }
    void            Reset();                        // fresh: null handle, id 0, no next, time -1, no parameter

    // The sender of a received message (null for the runtime's own and for delivered
    // timed messages); the receiver while the record waits in the timed queue.
    BaseObject_ZHdl m_Handle;
    s32             m_nId = 0;
    ABC_Message*    m_pNext = nullptr;              // the list that holds the record
    f32             m_fTime = -1.0f;                // clock at receipt, or the due time of a timed message
    f32             m_fParam = MSG_NO_PARAM;
};
