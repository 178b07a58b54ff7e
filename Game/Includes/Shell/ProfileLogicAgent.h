// ProfileLogicAgent: the profile screen (level 3). Three profile buttons pick the save's
// profile slot and go on to the main menu; the trash button arms a wipe, the next profile
// picked opens a yes/no question ("CONFIRM"), and yes cleans that slot, written when the
// screen is left. A guide voice and a help line go with each step. Main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Hud/InGameInteractive.h"

HANDLE_CLASS_Z(ProfileLogicAgent)

class ProfileLogicAgent : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(ProfileLogicAgent, BaseLogicAgent_Z)
public:
    enum Button { BUTTON_PROFILE1 = 0, BUTTON_PROFILE2, BUTTON_PROFILE3, BUTTON_TRASH, BUTTON_YES, BUTTON_NO, NB_BUTTONS };
    enum Mode { MODE_NORMAL = 0, MODE_ARMED = 1, MODE_CONFIRM = 2 };
    static constexpr long SENTENCE_DEFAULT = 570;
    static constexpr long SENTENCE_FIRST_HELP = 571;     // 571 to 576: help entries 0 to 5
    static constexpr long SENTENCE_CONFIRM = 573;
    static constexpr long ANIM_MARKED = 49;
    static constexpr long ANIM_WIPED = 0;
    static const char* const m_SoundFilesNames[3];

                    ProfileLogicAgent() = default;
                    ~ProfileLogicAgent() override;
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<ProfileLogicAgent>({}); }

    void            Init() override;
    int             MarkHandles() override;
    void            PrepareGame() override;
    void            StartGame() override;
    void            SetInGameManager() override;
    void            LoadSounds() override;
    void            CursorHover(const InGameElementHdl& element) override;
    void            CursorLeave(const InGameElementHdl& element) override;

    virtual void    ProfileSelect(const InGameElementHdl& button, long slot);
    virtual void    TrashSelect(const InGameElementHdl& button, long unused);
    virtual void    ConfirmSelect(const InGameElementHdl& button, long yes);

    long            GetDeletionMode() const         { return m_nDeletionMode; }
    long            GetProfileToWipe() const        { return m_nProfileToWipe; }
    const InGameInteractiveObjectHdl& GetButton(int i) const { return m_Buttons[i]; }
    long            GetHoveredChoice() const        { return m_nHoveredChoice; }

private:
    int             ButtonIndex(const InGameElementHdl& element) const;

    InGameInteractiveObjectHdl m_Buttons[NB_BUTTONS];
    long            m_nDeletionMode = MODE_NORMAL;
    long            m_nProfileToWipe = -1;
    long            m_nNormalDefaultSentence = SENTENCE_DEFAULT;
    long            m_nConfirmDefaultSentence = SENTENCE_CONFIRM;
};
