// MovementTesterLogicAgent: a developer screen that loads a set of gestures ("MvtTestWii"),
// runs the remote's recognition with the first one detected and keeps the time and index of
// the last gesture recognised. It draws nothing. Started by a console script; main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/AgentUpdaterManipulator.h"

HANDLE_CLASS_Z(MovementTesterLogicAgent)

class MovementTesterLogicAgent : public BaseLogicAgent_Z, public AgentUpdateInterface {
    AGENT_CLASS_Z(MovementTesterLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr const char* MOVEMENT_FILE = "MvtTestWii";

                    MovementTesterLogicAgent() = default;
                    ~MovementTesterLogicAgent() override;
    static void     InitClass();

    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override                { BaseLogicAgent_Z::Reset(); }
    // Loads the gestures; without any, nothing more (no fade, so the game never starts).
    void            PrepareGame() override;
    void            StartGame() override            { BaseLogicAgent_Z::StartGame(); }
    void            SetInGameManager() override;
    void            ResetInGameManager() override   { BaseLogicAgent_Z::ResetInGameManager(); }

    // Message 336: the time and the index (the parameter) of the gesture recognised.
    virtual int     TestMovement(behavior_state_type call, ABC_Behavior* b);
    void            Update(float) override          {}

    s32             GetMovementToDetect() const     { return m_nMovementToDetect; }
    f32             GetLastDetectionTime() const    { return m_fLastDetectionTime; }
    s32             GetLastDetectedMovement() const { return m_nLastDetectedMovement; }
    const AgentUpdaterManipulatorHdl& GetUpdater() const { return m_Updater; }

private:
    void            OnTestMovement();

    AgentUpdaterManipulatorHdl m_Updater;
    s32             m_nMovementToDetect = 0;
    f32             m_fLastDetectionTime = 0.0f;
    s32             m_nLastDetectedMovement = -1;
};
