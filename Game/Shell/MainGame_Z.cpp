// The game layer's start-up and shutdown hooks.
#include "Shell/MainGame_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Host.h"

namespace {
// Carried bits 0x1, 0x100, 0x1000, 0x4000, 0x400000 and 50 Hz, locked paths, frame limiter
// and console off; scripts, sentences, game definitions and gestures read scrambled.
constexpr u32 GAME_OPTION_FLAGS = 0x495981;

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

bool GameProgramInit()
{
    gData.m_pScriptInputManager = new ScriptInputManager_Z;
    gData.m_pScriptManager = new ScriptManager_Z;
    if (!gData.m_pScriptInputManager) {
        ProgramOutOfMemory("script input manager", 0);
        return false;
    }
    if (!gData.m_pScriptManager) {
        ProgramOutOfMemory("script manager", 0);
        return false;
    }
    return true;
}

void RegisterGameCommands() {}

void UpdateScriptInput(f32 dt)
{
    if (gData.m_pScriptInputManager) gData.m_pScriptInputManager->Update(dt);
}

void GameProgramClose()
{
    delete gData.m_pScriptManager;
    gData.m_pScriptManager = nullptr;
    delete gData.m_pScriptInputManager;
    gData.m_pScriptInputManager = nullptr;
}

const GameHooks_Z kMainGameHooks = {
    .GetFlagsFromGame = GetFlagsFromGame,
    .ProgramPreInit = ProgramPreInit,
    .RegisterGameClasses = RegisterGameClasses,
    .GameProgramInit = GameProgramInit,
    .RegisterGameCommands = RegisterGameCommands,
    .UpdateScriptInput = UpdateScriptInput,
    .GameProgramClose = GameProgramClose,
};
} // namespace

const GameHooks_Z* GetMainGameHooks() { return &kMainGameHooks; }
