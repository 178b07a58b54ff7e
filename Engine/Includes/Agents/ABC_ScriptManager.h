// ABC_ScriptManager: the agent runtime (gData.m_pScriptManager; the game's ScriptManager_Z derives
// from it). Created by the game hook GameProgramInit, deleted by GameProgramClose.
// Least form: the pause bytes and the calls start-up and the frame make.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class ABC_ScriptManager : public HeapObject_Z {
public:
                    ABC_ScriptManager();
    virtual         ~ABC_ScriptManager();
    virtual void    Init();                        // once, after GameProgramInit
    virtual void    InterpBoot();                  // before the frame loop: the boot script
    virtual void    InterpStart();                 // then the start script
    virtual void    BeginPause();                  // only pause-safe agents run
    virtual void    EndPause();
    void            Cycle(f32 dt);                 // one step: timed messages, behaviours
    u8              m_bPaused = 0;                 // the runtime's two pause bytes
    u8              m_bClockPaused = 0;
};
