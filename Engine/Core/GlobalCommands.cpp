#include "Core/GlobalCommands.h"
#include "Core/Main_Z.h"
#include "Core/Console_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"

void RegisterGlobalCommands()
{
    // The engine's own commands join this list as their subsystems arrive.
    Console_Z* console = gData.m_pConsole;
    console->AddCommand("InitRandomSeed", InitRandomSeed, "No Comment");
    RegisterGameCommands();
}

char CmdPrintMemBlocs() { return 1; }
char CmdInfoBloc() { return 1; }
char CmdPrintMemStatus() { return 1; }
char CmdPrintSoundStats() { return 1; }
