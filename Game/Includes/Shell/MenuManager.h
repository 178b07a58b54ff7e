// MenuManager: the game's full-screen overlay and keeper of the save file. It draws the
// black fades between screens, levels, explanations and cut-scenes (reporting the end of
// fades 2 to 8 to the level agent with message 161 and the fade id), the logos of the
// start-up screens, and keeps the save record: loaded at start-up, written when asked. It
// owns the remote and disc-error watchers. Created by the script manager's Init through
// the class registry; drawn on the overlay viewport. Main thread only.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Render/Bitmap_Z.h"
#include "Shell/SaveData.h"
#include "Shell/PaddleManager.h"
#include "Shell/RVLCheckDVDError.h"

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
    // waits for the error screens: none is shown yet.
    bool            IsErrorScreenShown() const      { return false; }
    s32             GetGenLevelIndex() const        { return m_nGenLevel; }

private:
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
    u8              m_SaveBuffer[SAVE_FILE_SIZE] = {};
};
