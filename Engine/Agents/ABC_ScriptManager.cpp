#include "Agents/ABC_ScriptManager.h"

ABC_ScriptManager::ABC_ScriptManager() {}
ABC_ScriptManager::~ABC_ScriptManager() {}
void ABC_ScriptManager::Init() {}
void ABC_ScriptManager::InterpBoot() {}
void ABC_ScriptManager::InterpStart() {}
void ABC_ScriptManager::BeginPause()
{
    m_bPaused = 1;
    m_bClockPaused = 1;
}
void ABC_ScriptManager::EndPause()
{
    m_bPaused = 0;
    m_bClockPaused = 0;
}
void ABC_ScriptManager::Cycle(f32) {}
