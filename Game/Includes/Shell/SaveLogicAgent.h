// SaveLogicAgent: the save screen (level 2). Reads the save manager's last error and offers,
// each confirmed by a yes/no question: create a missing save file, delete a damaged one,
// play without saving, or leave for the console's data management when the flash is full.
// A per-frame state machine (its updater) drives it; it ends with the title (level 1).
// Main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "Hud/InGameInteractive.h"

HANDLE_CLASS_Z(SaveLogicAgent)

class SaveLogicAgent : public BaseLogicAgent_Z, public AgentUpdateInterface {
    AGENT_CLASS_Z(SaveLogicAgent, BaseLogicAgent_Z)
public:
    enum Button { BUTTON_CREATE = 0, BUTTON_NOCREATE, BUTTON_NOSAVE, BUTTON_DELETE, BUTTON_NOSPACE, BUTTON_MENU,
                  BUTTON_YES, BUTTON_NO, NB_BUTTONS };
    enum State { STATE_CHECK = 0, STATE_WAIT = 1, STATE_DELETE = 4, STATE_CREATE = 5, STATE_NO_SAVE = 6,
                 STATE_SAVE = 7, STATE_QUESTION = 8, STATE_DAMAGED = 9, STATE_NO_SPACE = 10,
                 STATE_NO_FILES = 11, STATE_DATA_MANAGER = 12 };
    static constexpr f32 CHECK_PERIOD = 5.0f;
    static constexpr s32 INFO_SENTENCE = 105;       // the run-time text of the information
    static constexpr s32 QUESTION_SENTENCE = 100;   // the run-time text of the question

                    SaveLogicAgent() = default;
                    ~SaveLogicAgent() override;
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<SaveLogicAgent>({}); }

    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override                { BaseLogicAgent_Z::Reset(); }
    void            PrepareGame() override;
    void            ExitGame() override;
    void            SetInGameManager() override;
    void            NextView(char fadedOut) override;
    void            ActionBack() override           {}
    void            CursorHover(const InGameElementHdl& element) override;
    void            CursorLeave(const InGameElementHdl& element) override;
    void            Update(float dt) override;

    void            ButtonSelect(const InGameElementHdl& button, long index);
    void            ChangeConfirmSentence();
    void            ChangeInfoSentence();

    long            GetState() const                { return m_nState; }
    long            GetPreviousState() const        { return m_nPreviousState; }
    long            GetPendingAction() const        { return m_nPendingAction; }
    f32             GetCheckTimer() const           { return m_fCheckTimer; }
    const AgentUpdaterManipulatorHdl& GetUpdater() const { return m_Updater; }
    const InGameInteractiveObjectHdl& GetButton(int i) const { return m_Buttons[i]; }
    const InGameHUDTextHdl& GetInfoText() const     { return m_InfoText; }
    const InGameHUDTextHdl& GetQuestionText() const { return m_QuestionText; }

private:
    int             ButtonIndex(const InGameElementHdl& element) const;
    void            ShowGroup(const char* group, const char* include, char show);
    void            HideAllGroups();

    AgentUpdaterManipulatorHdl m_Updater;
    long            m_nState = STATE_CHECK;
    long            m_nPreviousState = STATE_CHECK;
    long            m_nPendingAction = 0;
    InGameInteractiveObjectHdl m_Buttons[NB_BUTTONS];
    InGameHUDTextHdl m_QuestionText;
    InGameHUDTextHdl m_InfoText;
    long            m_nLastButton = -1;
    f32             m_fCheckTimer = -1.0f;
    // The elements are only there once SetInGameManager has built the HUD: the machine
    // waits for it (the updater runs from Init on).
    u8              m_bHudBuilt = 0;
    u8              m_bDataManagerAsked = 0;
};
