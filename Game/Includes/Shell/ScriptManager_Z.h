// ScriptManager_Z: the game's agent runtime (gData.m_pScriptManager). Created by the game
// hook GameProgramInit, deleted by GameProgramClose.
// Least form: boots the two start-up scripts and reads the game's symbol headers after the
// engine's; the level agent and the HUD-side managers come later.
#pragma once
#include "Agents/ABC_ScriptManager.h"

class ScriptManager_Z : public ABC_ScriptManager {
public:
                    ScriptManager_Z();
                    ~ScriptManager_Z() override;
    void            Init() override;
    void            ReadEnumFromFiles() override;   // the engine's headers, then the game's
    void            InterpBoot() override;          // "Source Boot.tsc"
    void            InterpStart() override;         // "Source Script\Startup\Start.tsc"
};
