#include "Shell/ScriptManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"

ScriptManager_Z::ScriptManager_Z() {}
ScriptManager_Z::~ScriptManager_Z() {}
void ScriptManager_Z::Init() {}

void ScriptManager_Z::InterpBoot()
{
    if (gData.m_pConsole) gData.m_pConsole->InterpCommand("Source Boot.tsc");
}

void ScriptManager_Z::InterpStart()
{
    if (gData.m_pConsole) gData.m_pConsole->InterpCommand("Source Script\\Startup\\Start.tsc");
}
