// The game layer's start-up and shutdown hooks.
#include "Core/ClassManager_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/ScriptInputManager_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Host.h"

namespace {
// Carried bits 0x1, 0x100, 0x1000, 0x4000, 0x400000 and 50 Hz, locked paths, frame limiter
// and console off; scripts, sentences, game definitions and gestures read scrambled.
constexpr u32 GAME_OPTION_FLAGS = 0x495981;
}

void GetFlagsFromGame()
{
    gData.m_nFlags = GAME_OPTION_FLAGS;
}

void ProgramPreInit()
{
    // The key is a host setting (--data-key) with a built-in default.
    gData.m_pszDataKey = HostConfig().dataKey;
}

void RegisterGameClasses() {}

void GameProgramInit()
{
    gData.m_pScriptInputManager = new ScriptInputManager_Z;
    gData.m_pScriptManager = new ScriptManager_Z;
}

void RegisterGameCommands() {}

void GameProgramClose()
{
    delete gData.m_pScriptManager;
    gData.m_pScriptManager = nullptr;
    delete gData.m_pScriptInputManager;
    gData.m_pScriptInputManager = nullptr;
}
