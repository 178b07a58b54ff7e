// AgentUpdaterManipulator: gives an agent (a front-end logic agent) a per-frame Update in the
// manipulator phase of the main loop. The agent creates it by class name, keeps its handle,
// points it at its AgentUpdateInterface part and activates it.
#pragma once
#include "Core/Manipulator_Z.h"

// What the manipulator calls once a frame.
class AgentUpdateInterface {
public:
    virtual         ~AgentUpdateInterface() = default;
    virtual void    Update(float dt) = 0;
};

HANDLE_CLASS_Z(AgentUpdaterManipulator)

class AgentUpdaterManipulator : public Manipulator_Z {
    REGISTRY_CLASS_Z(AgentUpdaterManipulator, Manipulator_Z)
public:
    // The target's Update when one is set, else nothing.
    void            Update(f32 dt) override;
    // Not owned and not marked: valid while the agent that set it lives (it releases this
    // manipulator's handle when it dies).
    void            SetTarget(AgentUpdateInterface* target) { m_pTarget = target; }
    AgentUpdateInterface* GetTarget() const         { return m_pTarget; }

    // A new updater aimed at target and active; null without a class manager.
    static AgentUpdaterManipulatorHdl Start(AgentUpdateInterface* target);

private:
    AgentUpdateInterface* m_pTarget = nullptr;
};
