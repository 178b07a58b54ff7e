#include "Core/GlobalCommands.h"
#include "Core/GameHooks_Z.h"
#include "Core/Main_Z.h"
#include "Core/Console_Z.h"
#include "Core/ConsoleInterp_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/GameManager_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/File_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/SystemDatas_Z.h"

void RegisterGlobalCommands()
{
    // The engine's own commands join this list as their subsystems arrive.
    Console_Z* console = gData.m_pConsole;
    console->AddCommand("SouRCe", CmdSource, "No Comment");
    console->AddCommand("CLeaR", CmdClear, "No Comment");
    console->AddCommand("Help", CmdHelp, "No Comment");
    console->AddCommand("Pause", CmdPause, "No Comment");
    console->AddCommand("SetDBPath", CmdSetDBPath, "No Comment");
    console->AddCommand("SetDFPath", CmdSetDFPath, "No Comment");
    console->AddCommand("SetMainDBPath", CmdSetMainDBPath, "No Comment");
    console->AddCommand("SetDBPathAlias", CmdSetDBPathAlias, "No Comment");
    console->AddCommand("LoadObjectLib", CmdLoadObjectLib, "No Comment");
    console->AddCommand("RemoveObjectLib", CmdRemoveObjectLib, "No Comment");
    AddCheckHandlesCommand();
    console->AddCommand("LoadMaterialLib", CmdLoadMaterialLib, "No Comment");
    console->AddCommand("InitRandomSeed", InitRandomSeed, "No Comment");
    console->AddCommand("SetBFPath", CmdSetBFPath, " [Target] [Source]");
    console->AddCommand("EnableBF", CmdEnableBF, " [Read/Write]");
    console->AddCommand("InitConsoleLanguage", CmdInitConsoleLanguage, "No Comment");
    console->AddCommand("SetLanguageAndVoicePath", CmdSetLanguageAndVoicePath, "No Comment");
    console->AddCommand("SetCurrentLanguage", CmdSetCurrentLanguage, "No Comment");
    // The game manager's and the debug commands join here, before the runtime's.
    RegisterGameMgrCommand();
    RegisterScriptCommands();
    if (const GameHooks_Z* game = GetGameHooks(); game && game->RegisterGameCommands) game->RegisterGameCommands();
}

char CmdPrintMemBlocs() { return 1; }
char CmdInfoBloc() { return 1; }
char CmdPrintMemStatus() { return 1; }
char CmdPrintSoundStats() { return 1; }
