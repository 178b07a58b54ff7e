// ScriptManager_Z: the game's agent runtime (gData.m_pScriptManager). Created by the game
// hook GameProgramInit, deleted by GameProgramClose. Least form: boots the two start-up
// scripts through the console; the level agent and the HUD-side managers come later.
#pragma once
#include "Agents/ABC_ScriptManager.h"

class ScriptManager_Z : public ABC_ScriptManager {
public:
                    ScriptManager_Z();
                    ~ScriptManager_Z() override;
    void            Init() override;
    void            InterpBoot() override;          // "Source Boot.tsc"
    void            InterpStart() override;         // "Source Script\Startup\Start.tsc"
};
