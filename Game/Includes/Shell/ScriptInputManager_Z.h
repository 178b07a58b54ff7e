// ScriptInputManager_Z: routes remote input to the agents' script input contexts
// (gData.m_pScriptInputManager, a slot the engine only holds). Created by the game's
// GameProgramInit, updated every frame through the game's UpdateScriptInput hook and
// deleted by GameProgramClose.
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
