// The game layer's start-up and shutdown hooks.
#include "Shell/MainGame_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/GameClasses.h"
#include "Core/LanguageManager_Z.h"
#include "Services/RVLSaveManager_Z.h"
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

void RegisterGameClasses() { RegisterGameClassRows(); }

// The save banner's title per language id (2 French to 6 Dutch); any other id is English.
const char* GameTitle(s32 language)
{
    switch (language) {
    case 2: return "Pommet et ses amis";
    case 3: return "Pommet und seine Freunde";
    case 4: return "Pommet y sus amigos";
    case 5: return "Pommet e i suoi amici";
    case 6: return "Pommet en zijn vrienden";
    default: return "Pommet and Friends";
    }
}

bool GameProgramInit()
{
    // The script manager's constructor builds the input contexts: the input manager first.
    gData.m_pScriptInputManager = new ScriptInputManager_Z;
    if (!gData.m_pScriptInputManager) {
        ProgramOutOfMemory("script input manager", 0);
        return false;
    }
    gData.m_pScriptManager = new ScriptManager_Z;
    if (!gData.m_pScriptManager) {
        ProgramOutOfMemory("script manager", 0);
        return false;
    }
    const s32 language = gData.m_pLanguageManager ? gData.m_pLanguageManager->GetCurLanguageId() : 1;
    if (gData.m_pSaveManager) gData.m_pSaveManager->SetGameName(GameTitle(language), nullptr);
    return true;
}

void RegisterGameCommands()
{
    RegisterUserCommand();
    RegisterGameLauncherCommand();
}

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
