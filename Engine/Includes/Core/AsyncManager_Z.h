// AsyncManager_Z: asynchronous file reads (gData.m_pAsyncManager); never deleted.
// Least form: nothing pending ever.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class AsyncManager_Z : public HeapObject_Z {
public:
                    AsyncManager_Z();
    virtual         ~AsyncManager_Z();
    void            Init();
    void            Update(f32 dt);                // once a frame, after the home-button menu
    // Off while an error screen shows (the disc may be gone).
    void            SetEnabled(u8 on)               { m_bEnabled = on; }
    u8              IsEnabled() const               { return m_bEnabled; }

private:
    u8              m_bEnabled = 1;
};
