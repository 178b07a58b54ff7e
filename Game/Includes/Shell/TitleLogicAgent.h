// TitleLogicAgent: the logic agent of the title screen (level 1): the game's logo in the
// player's language over the title scene, until the first player holds A and B together
// (and nothing else); then the profile screen (level 3), or the main menu (level 4) with no
// profile when saving has been switched off. Created by the runtime's NewAgent (class
// registry, main heap); main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "Core/BitArray_Z.h"

HANDLE_CLASS_Z(TitleLogicAgent)

class TitleLogicAgent : public BaseLogicAgent_Z, public AgentUpdateInterface {
    AGENT_CLASS_Z(TitleLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr int NB_PLAYERS = 4;
    static constexpr int BUTTONS_PER_PLAYER = 20;
    static constexpr long BUTTON_B = 1;
    static constexpr long BUTTON_A = 2;
    static constexpr long PROFILE_LEVEL = 3;
    static constexpr long MENU_LEVEL = 4;
    static constexpr int NB_LOGOS = 7;
    // The logo elements of group "TITLE", for language ids 1 to 7.
    static const char* const logoElements[NB_LOGOS];

                    TitleLogicAgent() = default;
                    ~TitleLogicAgent() override;
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<TitleLogicAgent>({}); }
    void            Init() override;
    int             MarkHandles() override;
    // Cursor "Default", HUD, single viewport, fade-in 6, the menu camera to station 1 and
    // one agent cycle, so the camera is in place before the first picture.
    void            PrepareGame() override;
    void            StartGame() override;           // the base's, then no cursor
    void            SetInGameManager() override;    // "Title", only the current language's logo
    void            ResetInGameManager() override;  // the base's, then the sentences sorted again
    void            ActionButtonDown(long button, long device) override;
    void            ActionButtonUp(long button, long device) override;
    void            Update(float dt) override;

    bool            IsButtonHeld(long button, long player) const;
    char            IsInputChanged() const          { return m_bInputChanged; }
    const AgentUpdaterManipulatorHdl& GetUpdater() const { return m_Updater; }

private:
    // The player whose pointer is the device; -1 for none.
    static long     PlayerOfDevice(long device);

    AgentUpdaterManipulatorHdl m_Updater;
    u8              m_bInputChanged = 0;
    BitArray_Z      m_HeldButtons;
};
