// MenuManager: the game's full-screen overlay and keeper of the save file. It draws the
// black fades between screens, levels, explanations and cut-scenes (reporting the end of
// fades 2 to 8 to the level agent with message 161 and the fade id), the logos of the
// start-up screens, and keeps the save record: loaded at start-up, written when asked. It
// owns the remote and disc-error watchers. Created by the script manager's Init through
// the class registry; drawn on the overlay viewport. Main thread only, but for the disc-error
// report of another thread, which is only recorded (in atomics) for RVLCheckDVDError.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Render/Bitmap_Z.h"
#include "Shell/SaveData.h"
#include "Shell/PaddleManager.h"
#include "Shell/RVLCheckDVDError.h"
#include "Core/DVDHandler.h"
#include <atomic>

struct OSThread;

HANDLE_CLASS_Z(MenuManager)

class MenuManager : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(MenuManager, ManipulatorDraw_Z)
public:
    static constexpr f32 FADE_OPAQUE = 0.9999989867f;
    static constexpr f32 FADE_CLEAR = 0.000001f;
    static constexpr f32 FADE_DEPTH = 20.0f;
    static constexpr u32 SAVE_FILE_SIZE = 4 + SaveData::SIZE;  // status word, then the record
    static constexpr int NB_GEN_LEVELS = 26;
    static const s32 aidLevels[NB_GEN_LEVELS];

                    MenuManager() = default;
                    ~MenuManager() override;
    void            Init() override;
    int             MarkHandles() override;
    void            Update(f32 dt) override;
    void            Draw(const Viewport_Z* viewport) override;
    void            ResizeScreen(long w, long h) override;

    // Starts a fade: in non-zero fades from black; the same id while it runs is ignored.
    void            StartFade(char in, long handOn, long fadeId);
    void            DrawFadeIn(const Viewport_Z* viewport);
    void            SetLogoToDraw(const Bitmap_ZHdl& logo, f32 dim) { m_Logo = logo; m_fLogoDim = dim; }
    const Bitmap_ZHdl& GetLogoToDraw() const        { return m_Logo; }
    f32             GetLogoDim() const              { return m_fLogoDim; }
    void            DrawLogo(const Viewport_Z* viewport);
    void            StartRtc(char on);

    bool            IsSaveValid() const             { return m_nSaveStatus == 1; }
    void            AutoSave();
    void            AutoLoad();
    s32             GetSaveStatus() const           { return m_nSaveStatus; }
    const u8*       GetSaveBuffer() const           { return m_SaveBuffer; }

    char            IsFadeRunning() const           { return m_bFadeRunning; }
    void            SetFadeRunning(char on)         { m_bFadeRunning = on; }
    char            GetFadeDirection() const        { return m_bFadeIn; }
    long            GetFadeId() const               { return m_nFadeId; }
    f32             GetFadeAlpha() const            { return m_FadeColor.a; }
    s32             GetFadeCount() const            { return m_nFadeCount; }
    char            IsRtcOn() const                 { return m_bRtcOn; }
    f32             GetRtcProgress() const          { return m_fRtcProgress; }
    const PaddleManagerHdl& GetPaddleManager() const { return m_PaddleManager; }
    const RVLCheckDVDErrorHdl& GetDVDErrorWatcher() const { return m_DVDError; }
    // The error screens (remote, disc); while one shows, neither fade nor logo is drawn.
    bool            IsErrorScreenShown() const      { return m_bDVDErrScreen || m_bPADErrScreen; }
    s32             GetGenLevelIndex() const        { return m_nGenLevel; }

    // ---- Disc and remote error screens -----------------------------------------------------
    static constexpr int NB_LANGUAGE_SLOTS = 10;
    static constexpr int NB_DVD_ERRORS = 5;
    static constexpr int NB_PAD_ERRORS = 3;
    static constexpr int MAX_LINES = 8;
    static constexpr f32 ERROR_FIRST_STEP = 0.001f;    // the first error frame's step
    static constexpr long ERROR_LINE_SPACING = 32;
    static const char* const cpszDVDError[NB_LANGUAGE_SLOTS][NB_DVD_ERRORS][MAX_LINES];
    static const char* const cpszPADError[NB_LANGUAGE_SLOTS][NB_PAD_ERRORS][MAX_LINES];
    // The lines of an error in a language slot; null outside the tables.
    static const char* const* GetDVDErrorLines(long language, long err);
    static const char* const* GetPADErrorLines(long language, long err);

    static std::atomic<MenuManager*> m_pSelfPointer;    // for the callbacks; null when none
    static u8       m_bCursorWasHidden;             // player 0's cursor before the first error

    // Disc: the disc handler's callbacks. A report from another thread is only recorded.
    void            DVDErrorInit();
    static void     DVDError(DVDHandler::DVDERR err);      // one frame of the screen
    static void     DVDErrorEnd(DVDHandler::DVDERR err);
    void            DVDErrorCheckForOtherThread();
    void            SetDVDErrorMenu(long err, char show);
    void            DVDErrorGameStateRestore();
    // Remotes: the remote watcher's callbacks (main thread).
    void            PADErrorInit();
    static void     PADError(PaddleManager::PADError err);
    static void     PADErrorEnd(PaddleManager::PADError err);
    void            SetPADErrorMenu(long err);
    void            PADErrorGameStateRestore();
    // The error text: null clears it; drawn over a black screen while set.
    void            CreateMenuROMFont(const char* const* lines) { m_ppErrorLines = lines; }
    void            DrawMenuROMFont();
    void            DrawMenuSzROMFont(const char* const* lines);

    s32             GetDVDErrorShown() const        { return m_nDVDErrShown; }
    s32             GetDVDErrorPending() const      { return m_nDVDErrPending; }
    s32             GetDVDErrorEndPending() const   { return m_nDVDErrEndPending; }
    s32             GetPADErrorShown() const        { return m_nPADErrShown; }
    u8              IsDVDErrorScreenShown() const   { return m_bDVDErrScreen; }
    u8              IsPADErrorScreenShown() const   { return m_bPADErrScreen; }
    const char* const* GetErrorLines() const        { return m_ppErrorLines; }
    f32             GetErrorFrameStep() const       { return m_fErrFrameStep; }

private:
    bool            OnMainThread() const;
    void            RenderErrorFrame();             // BeginRender ... EndFrame
    // Records the renderer and pause state before a screen; the open frame ends, the
    // frozen picture is released.
    void            EnterErrorState(u8& wasInFrame, u8& wasFrozen, u8& wasPaused);
    void            RestoreRenderer(u8 wasInFrame, u8 wasFrozen);
    f32             Duration() const                { return m_nFadeId == 7 || m_nFadeId == 8 ? 0.25f : 1.0f; }
    void            FadeEnded();                    // the count-3 table
    void            SendFadeEnd();

    long            m_nScreenWidth = 640;
    long            m_nScreenHeight = 480;
    Bitmap_ZHdl     m_Logo;
    f32             m_fLogoDim = 1.0f;
    s32             m_nGenFrame = 0;
    s32             m_nGenLevel = -1;
    f32             m_fFrameStep = 0.0f;
    u8              m_bFadeIn = 0;
    u8              m_bFadeRunning = 0;
    s32             m_nFadeCount = 0;
    Color           m_FadeColor{0.0f, 0.0f, 0.0f, 0.0f};
    long            m_nHandOn = 0;
    long            m_nFadeId = 0;
    f32             m_fOpaque = FADE_OPAQUE;
    f32             m_fClear = FADE_CLEAR;
    u8              m_bRtcOn = 0;
    u8              m_bRtcChanged = 0;
    f32             m_fRtcProgress = 1.0f;
    RVLCheckDVDErrorHdl m_DVDError;
    PaddleManagerHdl m_PaddleManager;
    s32             m_nSaveStatus = -1;
    // Error screens. The pending words are written by another thread: atomics.
    std::atomic<OSThread*> m_pMainThread{nullptr};
    s32             m_nDVDErrShown = -1;
    std::atomic<s32> m_nDVDErrPending{-1};
    std::atomic<s32> m_nDVDErrEndPending{-1};
    u8              m_bDVDWasInFrame = 0;
    u8              m_bDVDWasFrozen = 0;
    u8              m_bDVDWasPaused = 0;
    u8              m_bDVDErrScreen = 0;
    s32             m_nPADErrShown = -1;
    u8              m_bPADWasInFrame = 0;
    u8              m_bPADWasFrozen = 0;
    u8              m_bPADWasPaused = 0;
    u8              m_bPADErrScreen = 0;
    const char* const* m_ppErrorLines = nullptr;
    f32             m_fErrFrameStep = ERROR_FIRST_STEP;
    u8              m_SaveBuffer[SAVE_FILE_SIZE] = {};
};
