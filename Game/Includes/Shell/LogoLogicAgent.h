// LogoLogicAgent: the logic agent of the start-up logos. Each registered picture lies in a
// big file of its own ("DATA\LOAD\LOGO<index>"), streamed in when its turn comes; it fades in
// for 0.5 s, stays for its duration and fades out for 0.5 s through the menu manager. After
// the last one the agent stores the follow-up level (the title with a valid save, else the
// save screen) and launches the common level. Buttons are ignored. Created by the runtime's
// NewAgent (class registry, main heap); main thread only.
#pragma once
#include "Shell/BaseLogicAgent_Z.h"
#include "Shell/AgentUpdaterManipulator.h"
#include "Render/Bitmap_Z.h"

HANDLE_CLASS_Z(LogoLogicAgent)

class LogoLogicAgent : public BaseLogicAgent_Z, public AgentUpdateInterface {
    AGENT_CLASS_Z(LogoLogicAgent, BaseLogicAgent_Z)
public:
    static constexpr f32 FADE_TIME = 0.5f;
    static constexpr f32 DEFAULT_DURATION = 2.0f;  // "RegisterLogo" without a duration
    static constexpr int PATH_SIZE = 128;
    static constexpr u32 AGENT_FLAG_LOGO = 0x20000;

    struct Logo {
        long        state = -1;                     // -1 registered, 0 big file asked, 1 ready
        f32         duration = 0.0f;
        Bitmap_ZHdl picture;
        char        path[PATH_SIZE] = {};           // the picture's resource name
    };

                    LogoLogicAgent() = default;
                    ~LogoLogicAgent() override;
    static void     InitClass();                    // the base's, then BigFileLoaded
    void            Init() override;
    int             MarkHandles() override;
    void            PrepareGame() override;         // single viewport, then StartGame
    // Stores the follow-up level, launches the common level and stops the updater.
    void            ExitGame() override;
    void            ActionButtonDown(long, long) override {}
    void            ActionButtonUp(long, long) override {}

    // Message 177: the current logo's big file is in.
    virtual int     BigFileLoaded(behavior_state_type call, ABC_Behavior* b);
    // Splits path at its last "\" into folder and name and queues the picture
    // "DB:>folder\VGA_name.TGA"; a path without "\" (or too long) adds nothing. The caller's
    // text is left as it is.
    virtual void    AddLogoToDisplay(const char* path, f32 duration);
    void            Update(float dt) override;

    s32             GetNbLogos() const              { return m_Logos.GetSize(); }
    const Logo&     GetLogo(int i) const            { return m_Logos[i]; }
    long            GetCurrentLogo() const          { return m_nCurrent; }
    f32             GetElapsedTime() const          { return m_fElapsed; }
    const AgentUpdaterManipulatorHdl& GetUpdater() const { return m_Updater; }
    // The dimming value of elapsed time t for a logo shown d seconds (1.0 dark, 0.0 shown).
    static f32      FadeValue(f32 t, f32 d);

private:
    void            OnBigFileLoaded();
    void            SetLogo(const Bitmap_ZHdl& picture, f32 dim);

    AgentUpdaterManipulatorHdl m_Updater;
    DynArray_Z<Logo, 8> m_Logos;
    long            m_nCurrent = 0;
    f32             m_fElapsed = 0.0f;
};
