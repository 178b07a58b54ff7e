/*
 * Each update asks the menu manager, when one exists, to run its disc error check; the manipulator
 * activates itself in Init and again in Reset, and sits in the pause group.
 */
#include "Shell/RVLCheckDVDError.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"

RVLCheckDVDError::~RVLCheckDVDError() = default;

void RVLCheckDVDError::Init()
{
    Activable_Z::Init();
    Activate();
    SetGroup(ACTIVABLE_GROUP_PAUSE);
}

int RVLCheckDVDError::MarkHandles()
{
    return Manipulator_Z::MarkHandles();
}

void RVLCheckDVDError::Reset()
{
    Manipulator_Z::Reset();
    Activate();
}

void RVLCheckDVDError::Update(f32)
{
    if (MenuManager* menu = MenuManager::m_pSelfPointer) menu->DVDErrorCheckForOtherThread();
}
