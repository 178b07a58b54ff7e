// ActivableManager_Z: the active manipulators in update groups 0 to 9 (gData.m_pActivableManager).
// Least form: no activable yet; the pause state only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class ActivableManager_Z : public HeapObject_Z {
public:
                    ActivableManager_Z();
    virtual         ~ActivableManager_Z();
    void            Update(f32 dt);                // every active manipulator, group order
    void            BeginPause();                  // from now on only update group 8 runs
    void            EndPause();
    u8              m_bPaused = 0;
};
