// GameManager_Z: every game in play and the players' viewports (gData.m_pGameManager).
// Least form: no game yet; the paused flag only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class GameManager_Z : public HeapObject_Z {
public:
                    GameManager_Z();
    virtual         ~GameManager_Z();
    void            Update(f32 dt);                // nothing while paused
    u8              m_bPaused = 0;
};
