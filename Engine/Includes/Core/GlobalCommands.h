// GlobalCommands: the engine's global console commands and the memory and sound report
// commands of main. Handlers follow the console convention: no parameters, 1 when done,
// 0 to have the help text printed.
#pragma once
#include "Types.h"

void    RegisterGlobalCommands();   // ends with the game's commands (GameHooks_Z)

char    CmdPrintMemBlocs();         // nothing on this console
char    CmdInfoBloc();
char    CmdPrintMemStatus();
char    CmdPrintSoundStats();
