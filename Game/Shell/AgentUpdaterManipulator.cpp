/*
 * Creates updater objects through the class manager that pass each Update time step on to their
 * target.
 */
#include "Shell/AgentUpdaterManipulator.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

void AgentUpdaterManipulator::Update(f32 dt)
{
    if (m_pTarget) m_pTarget->Update(dt);
}

// Returns an empty handle without a class manager or when creation fails; Update skips a null
// target.
AgentUpdaterManipulatorHdl AgentUpdaterManipulator::Start(AgentUpdateInterface* target)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    AgentUpdaterManipulatorHdl updater = cm ? AgentUpdaterManipulatorHdl(cm->NewObject(Name_Z("AgentUpdaterManipulator")))
                                            : AgentUpdaterManipulatorHdl();
    if (AgentUpdaterManipulator* u = updater) {
        u->SetTarget(target);
        u->Activate();
    }
    return updater;
}
