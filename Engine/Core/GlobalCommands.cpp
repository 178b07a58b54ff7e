#include "Core/GlobalCommands.h"
#include "Core/Main_Z.h"

void RegisterGlobalCommands()
{
    // The engine's own commands join this list as their subsystems arrive.
    RegisterGameCommands();
}

char CmdPrintMemBlocs() { return 1; }
char CmdInfoBloc() { return 1; }
char CmdPrintMemStatus() { return 1; }
char CmdPrintSoundStats() { return 1; }
