// BonusLogicAgent: the bonus gallery (level 5), the artworks (profile mode 4) or the movies
// (mode 5). A slider model shows the previous, current and next items on three panels, each
// the item's picture when unlocked, else a padlock; the previous and next buttons turn the
// slider (animations 262 and 261) and step through the items, wrapping around; play runs the
// current movie; quit returns to the main menu. Main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Hud/InGameInteractive.h"
#include "Agents/AnimatedAgent_Z.h"

HANDLE_CLASS_Z(BonusLogicAgent)

class BonusLogicAgent : public BaseLogicAgent_Z {
    AGENT_CLASS_Z(BonusLogicAgent, BaseLogicAgent_Z)
public:
    enum Button { BUTTON_PREV = 0, BUTTON_NEXT, BUTTON_PLAY, BUTTON_QUIT, NB_BUTTONS };
    static constexpr int NB_PANELS = 3;
    static constexpr u32 AGENT_FLAG_BONUS = 0x20000;
    static constexpr u32 FIRST_ARTWORK = 1956, FIRST_VIDEO = 1970;     // profile slot bytes
    static const char* const m_aszObjects[2];
    static const char* const m_aszArtworksMat[15];
    static const char* const m_aszVideosMat[14];
    static const char* const m_aszVideosFile[13];

                    BonusLogicAgent() = default;
                    ~BonusLogicAgent() override;
    static void     InitClass();

    void            Init() override;
    int             MarkHandles() override;
    void            PrepareGame() override;
    void            SetInGameManager() override;

    // Message 209: the turn is over; the slider back at rest shows the new panels.
    virtual int     SlideEnd(behavior_state_type call, ABC_Behavior* b);
    void            BonusSelect(const InGameElementHdl& element, long button);
    // Paints the three panel codes on the slider's panel meshes.
    void            ChangeSliderDisplay();

    const InGameInteractiveObjectHdl& GetButton(int i) const { return m_Buttons[i]; }
    AnimatedAgent_Z* GetSlider() const              { return m_Slider; }
    u8              IsSliderReady() const           { return m_bSliderReady; }
    long            GetItemCount() const            { return m_nItemCount; }
    long            GetCurrentItem() const          { return m_nCurrentItem; }
    long            GetPanelCode(int panel) const   { return m_Panels[panel]; }
    // The material name of panel code c (0 the padlock); "" outside the table.
    const char*     GetMaterialName(long code) const;
    // The movie of the current item ("" in the artwork gallery).
    const char*     GetCurrentMovie() const;

private:
    u8              IsUnlocked(long item) const;
    void            SetPanelCodes();
    void            OnSlideEnd();

    InGameInteractiveObjectHdl m_Buttons[NB_BUTTONS];
    AnimatedAgent_ZHdl m_Slider;
    u8              m_bSliderReady = 1;
    long            m_nItemCount = 0;
    long            m_nCurrentItem = 0;
    long            m_Panels[NB_PANELS] = {0, 0, 0};
    const char* const* m_pMaterials = nullptr;
    long            m_nNbMaterials = 0;
    const char*     m_pszObject = nullptr;
    u32             m_nUnlocks = FIRST_ARTWORK;
    s32             m_nMode = -1;
    DynArray_Z<long, 8> m_SlotCache;                // per skin object: the slot showing the item
};
