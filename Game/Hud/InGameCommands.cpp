// Console commands of the HUD for the project's own use until the game's command set and its
// logic agents take them over: "InitInGame <name> [players]" builds a screen's HUD the way a
// logic agent does, and "ChangeCursorState <state> [player]" shows a cursor look as a screen's preparation does.
#include "Hud/InGameManager.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/CursorManager_Z.h"

namespace {

char CmdInitInGame()
{
    Console_Z* console = gData.m_pConsole;
    InGameManager* hud = GetInGameManager();
    if (!console || console->GetNbArg() < 2) return 0;
    if (!hud) {
        ConsoleReport("InitInGame : no HUD manager");
        return 1;
    }
    const long players = console->GetNbArg() > 2 ? long(console->GetArgInt(2)) : 1;
    hud->InitInGame(console->GetArgText(1), players);
    return 1;
}

char CmdChangeCursorState()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 2) return 0;
    const long player = console->GetNbArg() > 2 ? long(console->GetArgInt(2)) : 0;
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->ChangeState(Name_Z(console->GetArgText(1)), player);
    return 1;
}

} // namespace

void RegisterInGameCommands()
{
    if (Console_Z* console = gData.m_pConsole) {
        console->AddCommand("InitInGame", CmdInitInGame, " Name [Players]");
        console->AddCommand("ChangeCursorState", CmdChangeCursorState, " StateName [Player]");
    }
}
