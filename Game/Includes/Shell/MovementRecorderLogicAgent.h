// MovementRecorderLogicAgent: a developer screen for the remote gestures. It turns on the
// detection of the four straight basic movements, lists each one on screen as it is
// recognised and collects them as the steps of a movement named "test". The gesture file it
// opens for appending receives nothing in this build. Holding B runs the recognition.
// Started by a console script; no HUD; main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "Core/File_Z.h"
#include "Core/String_Z.h"
#include "Services/InputPlatForm_Z.h"

HANDLE_CLASS_Z(MovementRecorderLogicAgent)

class MovementRecorderLogicAgent : public BaseLogicAgent_Z, public AgentUpdateInterface {
    AGENT_CLASS_Z(MovementRecorderLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr int NB_BASIC = 8;
    static constexpr s16 MIN_AMPLITUDE = 5, MAX_AMPLITUDE = 300, AMPLITUDE_FACTOR = 1;
    static constexpr f32 MIN_DURATION = 0.0f, MAX_DURATION = 3.0f;
    static constexpr f32 LIST_X = 350.0f, LIST_Y = 50.0f, LIST_STEP = 8.0f;
    static const char* const REQUEST_TEXT;

                    MovementRecorderLogicAgent();
                    ~MovementRecorderLogicAgent() override;
    static void     InitClass();

    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override                { BaseLogicAgent_Z::Reset(); }
    void            PrepareGame() override;
    void            StartGame() override            { BaseLogicAgent_Z::StartGame(); }
    void            SetInGameManager() override;
    void            ResetInGameManager() override;  // closes the gesture file
    // B held runs the recognition ("Hold B to record"); released, it stops.
    void            ActionButtonDown(long button, long device) override;
    void            ActionButtonUp(long button, long device) override;

    // Behaviours, one per basic movement message (336 to 343), then "TEST" (344).
    virtual int     LeftBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     RightBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     UpBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     DownBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     LUBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     LDBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     RUBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     RDBasicMovement(behavior_state_type call, ABC_Behavior* b);
    virtual int     TestMovement(behavior_state_type call, ABC_Behavior* b);
    void            Update(float dt) override;

    // Closes the file when open, then opens "DB:>MOVEMENT>name.tmf" for appending (it is never
    // cut); when it opens, the step list is emptied. A name that would leave the MOVEMENT
    // folder is refused (the file stays closed).
    bool            StartMovementRecording(String_Z<128>& name);
    bool            IsRecordingFileOpen() const     { return m_bFileOpen != 0; }
    const InputPlatForm_Z::Movement& GetRecordedMovement() const { return m_Recorded; }
    const AgentUpdaterManipulatorHdl& GetUpdater() const { return m_Updater; }
    // The movement name of a basic movement kind (1 to 8); "" for another.
    static const char* BasicName(s32 kind);

private:
    void            AddStep(s32 kind);
    template <s32 Kind> void OnBasic()              { AddStep(Kind); }
    void            OnTest()                        {}

    AgentUpdaterManipulatorHdl m_Updater;
    File_Z          m_File;
    InputPlatForm_Z::Movement m_Recorded;
    u8              m_bFileOpen = 0;                // the file is open for appending
};
