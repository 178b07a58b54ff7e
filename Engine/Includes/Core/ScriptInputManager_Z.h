// ScriptInputManager_Z: routes remote input to the agents' script input contexts
// (gData.m_pScriptInputManager). A game class: declared here because the engine's frame
// loop and picture screens call it, implemented by the game (Game/Shell), created by the
// game hook GameProgramInit and deleted by GameProgramClose.
// Least form: no context yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class ScriptInputManager_Z : public HeapObject_Z {
public:
                    ScriptInputManager_Z();
    virtual         ~ScriptInputManager_Z();
    virtual void    Update(f32 dt);                // once a frame, after the cursors
};
