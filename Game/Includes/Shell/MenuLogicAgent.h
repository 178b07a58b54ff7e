// MenuLogicAgent: the main menu (level 4). Up to five buttons (start or continue the story,
// the hide-and-seek party, the artworks, the movies, the options); locked modes are greyed
// and ignore presses. Pointing at a button plays a short voice and shows its help text;
// choosing one sets the profile's mode and launches its level. Main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Hud/InGameInteractive.h"

HANDLE_CLASS_Z(MenuLogicAgent)

class MenuLogicAgent : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(MenuLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr int NB_BUTTONS = 9;
    enum Button { BUTTON_START = 0, BUTTON_HIDE = 3, BUTTON_ARTWORKS = 4, BUTTON_MOVIES = 6, BUTTON_OPTIONS = 8 };
    static const char* const m_SoundFilesNames[3];

                    MenuLogicAgent() = default;
                    ~MenuLogicAgent() override;
    static void     InitClass()                     { BaseLogicAgent_Z::InitClass(); DeclareClass<MenuLogicAgent>({}); }

    void            Init() override;
    int             MarkHandles() override;
    void            PrepareGame() override;
    void            StartGame() override;
    void            SetInGameManager() override;
    void            LoadSounds() override;
    void            CursorHover(const InGameElementHdl& element) override;
    void            CursorLeave(const InGameElementHdl& element) override;

    void            MenuSelect(const InGameElementHdl& element, long button);

    const InGameInteractiveObjectHdl& GetButton(int i) const { return m_Buttons[i]; }

private:
    int             ButtonIndex(const InGameElementHdl& element) const;

    InGameInteractiveObjectHdl m_Buttons[NB_BUTTONS];
};
