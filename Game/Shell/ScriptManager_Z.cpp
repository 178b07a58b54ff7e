#include "Shell/ScriptManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Actors/Player_Z.h"

// The engine's agent classes are in (the base's constructor); the game's follow.
ScriptManager_Z::ScriptManager_Z() { InitGameScriptClasses(); }
ScriptManager_Z::~ScriptManager_Z() { CleanGameScriptClasses(); }
void ScriptManager_Z::Init() {}

void ScriptManager_Z::ReadEnumFromFiles()
{
    ABC_ScriptManager::ReadEnumFromFiles();
    ReadEnumFromFirstOf(".\\Enum\\Game\\ABC_Message_Game.h", ".\\Includes\\ABC_Message_Game.h", "msg_",
                        GetMessageSymbols());
    ReadEnumFromFirstOf(".\\Enum\\Game\\Anim_Symbol_Game.h", ".\\Includes\\Anim_Symbol_Game.h", "anim_",
                        GetAnimSymbols());
    ReadEnumFromFirstOf(".\\Enum\\Game\\Sound_Symbol_Game.h", ".\\Includes\\Sound_Symbol_Game.h", "snd_",
                        GetSoundSymbols());
}

void ScriptManager_Z::InterpBoot()
{
    if (gData.m_pConsole) gData.m_pConsole->InterpCommand("Source Boot.tsc");
}

void ScriptManager_Z::InterpStart()
{
    if (gData.m_pConsole) gData.m_pConsole->InterpCommand("Source Script\\Startup\\Start.tsc");
}
