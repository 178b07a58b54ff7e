// Console commands of the HUD for the project's own use until the game's command set and its
// logic agents take them over: "InitInGame <name> [players]" builds a screen's HUD the way a
// logic agent does, and "ChangeCursorState <state> [player]" shows a cursor look as a screen's preparation does.
// "HudSetValue <group> <element> <n>" and "HudStartTimer <group> <element> <seconds> <dir>" set
// a counter and start a timer (dir 0 up, else down) until the screens' logic agents drive them.
#include "Hud/InGameManager.h"
#include "Hud/InGameTimer.h"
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

// The element (group, element) of the main include as a T; null, with a message, when none.
template <class T> T* FindNumber(const char* command, const char* what)
{
    Console_Z* console = gData.m_pConsole;
    InGameManager* hud = GetInGameManager();
    if (!hud) {
        ConsoleReport("%s : no HUD manager", command);
        return nullptr;
    }
    InGameElementHdl e = hud->FindNodeElementByName(Name_Z(console->GetArgText(1)), Name_Z(console->GetArgText(2)), Name_Z());
    T* number = dynamic_cast<T*>(e.GetPtr());
    if (!number)
        ConsoleReport("%s : no %s %.63s in the HUD group %.63s", command, what, console->GetArgText(2), console->GetArgText(1));
    return number;
}

char CmdHudSetValue()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 4) return 0;
    if (InGameCounter* counter = FindNumber<InGameCounter>("HudSetValue", "counter"))
        counter->SetValue(long(console->GetArgInt(3)));
    return 1;
}

char CmdHudStartTimer()
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 5) return 0;
    if (InGameTimer* timer = FindNumber<InGameTimer>("HudStartTimer", "timer")) {
        timer->SetTimer(console->GetArgValue(3), console->GetArgInt(4) ? TIMER_DOWN : TIMER_UP);
        timer->Start();
    }
    return 1;
}

} // namespace

void RegisterInGameCommands()
{
    if (Console_Z* console = gData.m_pConsole) {
        console->AddCommand("InitInGame", CmdInitInGame, " Name [Players]");
        console->AddCommand("ChangeCursorState", CmdChangeCursorState, " StateName [Player]");
        console->AddCommand("HudSetValue", CmdHudSetValue, " Group Element Value");
        console->AddCommand("HudStartTimer", CmdHudStartTimer, " Group Element Seconds Dir(0 up/1 down)");
    }
}
