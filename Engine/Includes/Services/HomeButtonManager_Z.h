// HomeButtonManager_Z: the HOME-button menu (gData.m_pHomeButtonManager). Constructed with the console
// managers, initialised as the very last start-up step, updated once a frame. HOME opens the
// menu library's menu over the paused game (sound faded, big-file streaming suspended, player
// 1's cursor hidden) while the game allows it, or shows the forbidden icon for 1.5 s while it
// does not. Owns the icon picture and the library's files and buffers (MEM1), released at
// destruction. Main thread only.
#pragma once
#include "Types.h"
#include "Hbm.h"
#include "Tpl.h"
#include "Core/MemoryManager_Z.h"
#include "Core/DVDHandler.h"

class RVLInput_Z;

class HomeButtonManager_Z : public HeapObject_Z {
public:
    static constexpr u32 SOUND_BUFFER_SIZE = 100096;   // MEM1, "HBM Sound"
    static constexpr u32 WORK_AREA_SIZE = 0x80000;      // MEM1, "HBM DataInfo"
    static constexpr f32 OPENING_TIME = 0.3f;           // s between HOME and the menu
    static constexpr u32 ICON_FADE_MS = 250;
    static constexpr u32 ICON_HOLD_MS = 1000;
    static constexpr f32 ADJUST_16_9 = 1.3684211f;      // horizontal squeeze of the menu at 16:9
    static constexpr f32 FRAME_FACTOR_PAL50 = 1.2f;

    // Where DrawBanIcon puts the icon: an orthographic space halfWidth x halfHeight each way.
    struct BanIconLayout {
        f32         halfWidth, halfHeight;
        f32         left, right, bottom, top;
    };

                    HomeButtonManager_Z();
    virtual         ~HomeButtonManager_Z();
    void            Init();
    void            InitHomeButtonInfo();
    void            Update(f32 dt, char draw);     // once a frame, through LowLevelUpdateProgram
    // Availability asked for by the game; applied at once unless the menu or the icon is up,
    // else when it closes.
    void            SetMenuAvailable(char on);
    void            Deactivate();                  // the disc-error screen: everything off
    // Blocking waits: reads the remotes and, on HOME, runs the menu or icon in its own loop.
    void            SpecialCall();
    void            SpecialDisplay();
    void            FillControllerData();
    void            DrawBanIcon(u8 alpha);
    void            DrawHomeMenu(char);
    BanIconLayout   GetBanIconLayout() const;

    bool            IsMenuBarred() const            { return m_bForbidden != 0; }   // HOME shows the icon
    bool            IsWaitingHomeRelease() const    { return m_bWaitHomeRelease != 0; }
    u8              GetIconAlpha() const            { return m_nIconAlpha; }
    u8              IsAvailable() const             { return m_bAvailable; }
    u8              IsForbidden() const             { return m_bForbidden; }
    const HBMDataInfo& GetDataInfo() const          { return m_DataInfo; }
    bool            HasIcon() const                 { return m_IconImage.data != nullptr; }

    s32             m_nMenuState = 0;              // 1 while the menu is open (its opening wait too)
    s32             m_nIconState = 0;              // 1 while the forbidden icon is shown
    u8              m_bSpecialCall = 0;            // special allowed: SpecialCall may open the menu

private:
    RVLInput_Z*     Input() const;
    bool            HomeHeld() const;              // on channel 0's newest sample
    void            ReadRemotes();
    void            CloseMenu();
    void            ApplyRequested();              // availability from requested
    // A library file read whole; an absent one is only named in m_szMissing (said once by Init).
    void            LoadFile(const char* path, void*& buffer, u32* size);

    void*           m_pIconFile = nullptr;         // "hbm/homeBtnIcon.tpl"
    u32             m_nIconFileSize = 0;
    TPLPalette      m_IconPalette{};
    TPLImage        m_IconImage{};                 // its texels inside m_pIconFile; null: not bound
    HBMDataInfo     m_DataInfo{};
    void*           m_pLayout = nullptr;
    void*           m_pSpeakerSe = nullptr;
    void*           m_pMessages = nullptr;
    void*           m_pConfig = nullptr;
    void*           m_pWorkArea = nullptr;
    HBMControllerData m_Controllers{};
    void*           m_pSoundBuffer = nullptr;
    void*           m_pSoundArchive = nullptr;     // "hbm/HomeButtonSe.arc"
    u32             m_nSavedFrameCap = 0;          // option bit 0x10000 when the menu opened
    u8              m_bWaitHomeRelease = 0;
    u8              m_bMenuStarted = 0;
    u8              m_nIconPhase = 0;              // 0 fade in, 1 hold, 2 fade out
    u32             m_nPhaseStart = 0;             // OS ticks
    u8              m_nIconAlpha = 0;
    u8              m_bAvailable = 0;
    u8              m_bForbidden = 0;
    u8              m_bRequested = 0;
    f32             m_fOpeningTimer = 0.0f;
    u8              m_bWasPaused = 0;
    u8              m_bDisplayFrozen = 0;
    u8              m_bCursorHidden = 0;           // the menu hid player 1's cursor
    u8              m_bEnabled = 0;
    f32             m_fSpecialDt = 1.0f / 60.0f;   // last frame time of SpecialDisplay's loop
    char            m_szMissing[512] = "";         // the library files Init did not find
};

bool HomeMenuOpen();   // gData's HOME-button menu is there and open
bool HomeIconShown();  // gData's HOME-button menu is there and shows its forbidden icon
// The disc waits' services hook (DVDHandler::m_servicesCb), set when the HOME-button
// manager or the remotes are made: what gData's HOME-button menu and remotes do meanwhile.
bool DiscWaitServices(DVDHandler::Services what);
