/*
 * Runs the platform's home-button menu through the HBM library calls, together with a "menu not
 * allowed" icon that is shown when the menu is forbidden. Init loads the layout, message, config,
 * sound and icon files into Mem1 blocks, and skips any that are absent. Each frame, Update either
 * opens the menu after a short delay, pausing program, streams and sound, or fades the icon in and
 * out; CloseMenu undoes the pause. SetMenuAvailable's request only takes effect when neither the
 * menu nor the icon is active. During disc waits, DiscWaitServices can run SpecialDisplay, which
 * drives whole frames itself until the menu or icon is finished.
 */
#include "Services/HomeButtonManager_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/File_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/RVLRenderer_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/RVLInput_Z.h"
#include "Services/SoundManager_Z.h"
#include "Gx.h"
#include "Mtx.h"
#include "Os.h"
#include "Sc.h"
#include "Vi.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* ICON_FILE = "hbm/homeBtnIcon.tpl";
// Remote reads from inside this service always advance input by one 60 Hz frame, whatever the real
// frame time.
constexpr f32 READ_DT = 1.0f / 60.0f;

// Sound events from the library are ignored.
s32 SoundCallback(s32, s32) { return 0; }

const char* LayoutArchive(u8 language, s32& region)
{
    static const char* const kArchives[] = {
        "hbm/homeBtn.arc",     "hbm/homeBtn_ENG.arc", "hbm/homeBtn_GER.arc", "hbm/homeBtn_FRA.arc",
        "hbm/homeBtn_SPA.arc", "hbm/homeBtn_ITA.arc", "hbm/homeBtn_NED.arc",
    };
    // Languages 0 to 6 index the table directly, e.g. language 3 picks the fourth archive; any
    // higher value falls back to entry 0.
    region = language <= 6 ? language : 0;
    return kArchives[region];
}

void FreeMem1(void*& block)
{
    // Clearing the pointer lets callers free a block twice, and lets the destructor free blocks
    // that were never loaded.
    if (block) GetMem1Manager().Free(block);
    block = nullptr;
}

// A quad of the current vertex format 7 (position and colour, or position and texture).
void ColourQuad(f32 x0, f32 y0, f32 x1, f32 y1, u8 r, u8 g, u8 b, u8 a)
{
    // Vertices go in the order bottom-left, bottom-right, top-right, top-left, using the y1 and y0
    // arguments as given.
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    GXPosition3f32(x0, y1, -1.0f);
    GXColor4u8(r, g, b, a);
    GXPosition3f32(x1, y1, -1.0f);
    GXColor4u8(r, g, b, a);
    GXPosition3f32(x1, y0, -1.0f);
    GXColor4u8(r, g, b, a);
    GXPosition3f32(x0, y0, -1.0f);
    GXColor4u8(r, g, b, a);
    GXEnd();
}

void Ortho(f32 top, f32 bottom, f32 left, f32 right)
{
    Mtx44 m;
    // Argument order is top, bottom, left, right; depth runs from 0 to 10, so vertices at z = -1
    // fall inside.
    C_MTXOrtho(m, top, bottom, left, right, 0.0f, 10.0f);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    f32 identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // An identity position matrix, so vertices are placed directly in projection space.
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

// Vertex colours straight through, blended by their alpha, no depth.
void FlatColourState()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumTexGens(0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
}

// After drawing: the renderer's culling and projection back.
void RestoreRenderer()
{
    if (RVLRenderer_Z* r = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer)) {
        // Culling comes back from the renderer's saved value, since FlatColourState switched it
        // off.
        GXSetCullMode((GXCullMode)r->GetSavedCullMode());
        r->RestoreViewport();
    }
}

} // namespace

HomeButtonManager_Z::HomeButtonManager_Z()
{
    // Disc waits are routed through this service, and the engine learns about the menu through
    // HomeMenuOpen.
    DVDHandler::m_servicesCb = DiscWaitServices;
    CoreHooks_Z::HomeMenuOpen = HomeMenuOpen;
}

HomeButtonManager_Z::~HomeButtonManager_Z()
{
    // The library objects exist once Init has run; Deactivate clears m_bEnabled, so the work area
    // pointer is checked as well.
    if (m_bEnabled || m_pWorkArea) {
        HBMDelete();
        HBMDeleteSound();
    }
    for (void** block : {&m_pIconFile, &m_pLayout, &m_pSpeakerSe, &m_pMessages, &m_pConfig, &m_pWorkArea,
                         &m_pSoundBuffer, &m_pSoundArchive})
        FreeMem1(*block);
}

RVLInput_Z* HomeButtonManager_Z::Input() const { return dynamic_cast<RVLInput_Z*>(gData.m_pInput); }

bool HomeButtonManager_Z::HomeHeld() const
{
    RVLInput_Z* input = Input();
    const KPADStatus* s = input ? input->GetKPadStatus(0) : nullptr;
    // Only the first remote's held HOME button is checked.
    return s && (s[0].hold & WPAD_BUTTON_HOME);
}

void HomeButtonManager_Z::ReadRemotes()
{
    if (gData.m_pInput) gData.m_pInput->UpdateInput(READ_DT);
}

void HomeButtonManager_Z::LoadFile(const char* path, void*& buffer, u32* size)
{
    // Any earlier contents are freed first, so loading again replaces the old data rather than
    // leaking it.
    FreeMem1(buffer);
    if (size) *size = 0;
    if (File_Z::DoFileExists(path)) {
        buffer = ReadFile(path, size);
        if (buffer) return;
    }
    // Failed paths accumulate comma-separated, e.g. "a.arc, b.csv"; snprintf truncates once the
    // buffer is full.
    const size_t used = strlen(m_szMissing);
    snprintf(m_szMissing + used, sizeof(m_szMissing) - used, "%s%s", used ? ", " : "", path);
}

void HomeButtonManager_Z::Init()
{
    m_nMenuState = m_nIconState = 0;
    m_bWaitHomeRelease = m_bMenuStarted = 0;
    m_nIconPhase = 0;
    m_nPhaseStart = 0;
    m_nIconAlpha = 0;
    m_bAvailable = m_bForbidden = m_bRequested = 0;
    m_fOpeningTimer = 0.0f;
    m_bWasPaused = m_bDisplayFrozen = m_bCursorHidden = 0;
    m_nSavedFrameCap = 0;
    m_bEnabled = 1;
    if (RVLInput_Z* input = Input()) input->ClearHomeButtonMenuCall();

    m_szMissing[0] = 0;
    LoadFile(ICON_FILE, m_pIconFile, &m_nIconFileSize);
    m_IconPalette = TPLPalette{};
    m_IconImage = TPLImage{};
    // A file that is present but cannot be bound leaves the image cleared, so DrawBanIcon draws
    // nothing.
    if (m_pIconFile && (!TPLBind(&m_IconPalette, m_pIconFile, m_nIconFileSize) ||
                        !TPLGetImage(&m_IconPalette, 0, &m_IconImage))) {
        ConsoleReport("HomeButtonManager_Z : %s holds no picture; the icon is not shown\n", ICON_FILE);
        m_IconImage = TPLImage{};
    }
    InitHomeButtonInfo();
    u32 size = 0;
    LoadFile("hbm/HomeButtonSe.arc", m_pSoundArchive, &size);
    FreeMem1(m_pSoundBuffer);
    // The sound buffer is reallocated on each Init after the previous one is freed.
    m_pSoundBuffer = GetMem1Manager().Alloc(SOUND_BUFFER_SIZE, "HBM Sound", __FILE__, __LINE__, 32);
    HBMCreateSound(m_pSoundArchive, m_pSoundBuffer, SOUND_BUFFER_SIZE);
    // NOTE: the host's menu draws an overlay of its own and needs none of the library's
    // archives, tables or sounds: absent ones are skipped, said once.
    if (m_szMissing[0])
        ConsoleReport("HomeButtonManager_Z : not on the disc, the menu goes without them: %s\n", m_szMissing);
}

void HomeButtonManager_Z::InitHomeButtonInfo()
{
    m_DataInfo = HBMDataInfo{};
    s32 region = 0;
    const char* layout = LayoutArchive(SCGetLanguage(), region);
    LoadFile(layout, m_pLayout, nullptr);
    LoadFile("hbm/SpeakerSe.arc", m_pSpeakerSe, nullptr);
    LoadFile("hbm/home.csv", m_pMessages, nullptr);
    u32 configSize = 0;
    LoadFile("hbm/config.txt", m_pConfig, &configSize);
    m_DataInfo.layoutBuf = m_pLayout;
    m_DataInfo.spkSeBuf = m_pSpeakerSe;
    m_DataInfo.msgBuf = m_pMessages;
    m_DataInfo.configBuf = m_pConfig;
    m_DataInfo.configBufSize = configSize;
    m_DataInfo.region = region;
    m_DataInfo.sound_callback = SoundCallback;
    FreeMem1(m_pWorkArea);
    m_pWorkArea = GetMem1Manager().Alloc(WORK_AREA_SIZE, "HBM DataInfo", __FILE__, __LINE__, 32);
    m_DataInfo.mem = m_pWorkArea;
    // A failed allocation is passed on as a size of 0.
    m_DataInfo.memSize = m_pWorkArea ? WORK_AREA_SIZE : 0;
    // Wide screens stretch the menu horizontally by ADJUST_16_9; PAL at 50 Hz scales the frame
    // step by FRAME_FACTOR_PAL50.
    m_DataInfo.adjustX = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? ADJUST_16_9 : 1.0f;
    m_DataInfo.adjustY = 1.0f;
    m_DataInfo.frameDelta = VIGetTvFormat() == VI_PAL && SCGetEuRgb60Mode() != 1 ? FRAME_FACTOR_PAL50 : 1.0f;
    HBMCreate(&m_DataInfo);
}

void HomeButtonManager_Z::SetMenuAvailable(char on)
{
    m_bRequested = on ? 1 : 0;
    // While the menu or icon is active, the request is held and applied by CloseMenu or at the end
    // of the icon's fade.
    if (m_nMenuState == 0 && m_nIconState == 0) ApplyRequested();
}

void HomeButtonManager_Z::ApplyRequested()
{
    m_bAvailable = m_bRequested;
    // Exactly one of available and forbidden is set, so a request always leads either to the menu
    // or to the icon.
    m_bForbidden = m_bRequested ? 0 : 1;
}

void HomeButtonManager_Z::Deactivate()
{
    // With both flags cleared and m_bEnabled at 0, Update returns at once, and SpecialDisplay's
    // loop ends.
    m_bEnabled = 0;
    m_bAvailable = 0;
    m_bForbidden = 0;
    m_nMenuState = 0;
    m_nIconState = 0;
    if (RVLInput_Z* input = Input()) input->ClearHomeButtonMenuCall();
}

void HomeButtonManager_Z::FillControllerData()
{
    RVLInput_Z* input = Input();
    for (s32 ch = 0; ch < 4; ++ch) {
        HBMKPadData& pad = m_Controllers.wiiCon[ch];
        pad.use_devtype = input ? input->GetDeviceType(ch) : 0;
        pad.kpad = input ? input->GetKPadStatus(ch) : nullptr;
        // NOTE: the host's samples carry no extension data to clear.
        if (pad.kpad && pad.kpad[0].dpd_valid_fg > 0) {
            pad.pos_x = pad.kpad[0].pos.x;
            pad.pos_y = pad.kpad[0].pos.y;
        }
    }
}

void HomeButtonManager_Z::Update(f32 dt, char)
{
    if (!m_bEnabled) return;
    RVLInput_Z* input = Input();
    // After the menu or icon ends with HOME still held, requests are swallowed until it is
    // released, so the same press cannot reopen them.
    if (m_bWaitHomeRelease) {
        if (input) input->ClearHomeButtonMenuCall();
        ReadRemotes();
        if (!HomeHeld()) m_bWaitHomeRelease = 0;
        return;
    }
    const bool request = input && input->IsHomeButtonMenuCall();

    if (m_bAvailable) {
        if (request && m_nMenuState == 0) {
            // The frame limiter's bit is saved and cleared while the menu is open; CloseMenu sets
            // it again only if it was on before.
            m_nSavedFrameCap = gData.m_nFlags & FLAG_FRAME_LIMITER;
            gData.m_nFlags &= ~FLAG_FRAME_LIMITER;
            input->ClearHomeButtonMenuCall();
            m_nMenuState = 1;
            m_bMenuStarted = 0;
            StreamPause();
            m_fOpeningTimer = 0.0f;
            if (gData.m_pSoundManager) gData.m_pSoundManager->StartFade(1, 0.25f, 0.3f);
        } else if (m_nMenuState == 1 && !m_bMenuStarted) {
            m_fOpeningTimer += dt;
            // The menu starts only after OPENING_TIME has passed, giving the sound fade started
            // above time to run.
            if (m_fOpeningTimer >= OPENING_TIME) {
                m_bMenuStarted = 1;
                HBMInit();
                HBMSetAdjustFlag(1);
                m_Controllers = HBMControllerData{};
                // The program's pause state is remembered so CloseMenu can pause it again after
                // unpausing.
                m_bWasPaused = gData.m_bPaused;
                if (gData.m_pScriptManager) gData.m_pScriptManager->m_bHomeMenuOpen = 1;
                ProgramPause();
                m_bDisplayFrozen = 0;
                // A frozen display is switched back on so the menu can be seen.
                if (gData.m_pRenderer && (gData.m_pRenderer->GetFlags() & RENDERER_FLAG_FROZEN)) {
                    m_bDisplayFrozen = 1;
                    CmdDisplayOn();
                }
                m_bCursorHidden = 0;
                // Player 0's cursor is hidden for the menu only if it was shown, and CloseMenu
                // restores only what was hidden here.
                if (CursorManager_Z* cursors = gData.m_pCursorManager; cursors && !cursors->IsCursorHidden(0)) {
                    cursors->HideCursor(1, 0);
                    m_bCursorHidden = 1;
                }
                DrawHomeMenu(0);
            }
        } else if (m_nMenuState == 1) {
            HBMUpdateSound();
            FillControllerData();
            // A non-negative result ends the menu: the selected button is acted on, one last frame
            // is drawn, and CloseMenu runs.
            if (HBMCalc(&m_Controllers) >= 0) {
                DrawHomeMenu(0);
                switch (HBMGetSelectBtnNum()) {
                case HBM_SELECT_BTN1: OSReturnToMenu(); break;
                case HBM_SELECT_BTN2: OSRestart(0); break;
                default: break;
                }
                CloseMenu();
            } else {
                DrawHomeMenu(0);
            }
        }
    }

    if (m_bForbidden) {
        if (request && m_nIconState == 0) {
            input->ClearHomeButtonMenuCall();
            m_nIconState = 1;
            m_nIconPhase = 0;
            m_nPhaseStart = OSGetTick();
            m_nIconAlpha = 0;
        }
        if (m_nIconState == 1) {
            // Elapsed milliseconds since the current phase began, taken from the system tick.
            const u32 t = (u32)OSTicksToMilliseconds((OSTick)(OSGetTick() - m_nPhaseStart));
            switch (m_nIconPhase) {
            case 0:
                // Alpha rises linearly during the fade-in: at t = ICON_FADE_MS / 2 it is 255.9 *
                // 0.5 = 127.
                m_nIconAlpha = (u8)(s32)(255.9f * (f32)t / (f32)ICON_FADE_MS);
                if (t >= ICON_FADE_MS) {
                    m_nIconPhase = 1;
                    m_nIconAlpha = 255;
                    m_nPhaseStart = OSGetTick();
                }
                break;
            case 1:
                // Phase 1 holds full opacity for ICON_HOLD_MS, then phase 2 fades back out.
                if (t >= ICON_HOLD_MS) {
                    m_nIconPhase = 2;
                    m_nPhaseStart = OSGetTick();
                }
                break;
            default:
                if (t >= ICON_FADE_MS) {
                    m_nIconAlpha = 0;
                    m_nIconState = 0;
                    // A held request is applied only if the menu is idle, and HOME still being
                    // held starts the wait for release.
                    if (m_nMenuState == 0) ApplyRequested();
                    ReadRemotes();
                    if (HomeHeld()) m_bWaitHomeRelease = 1;
                } else {
                    // The mirror of the fade-in: alpha falls from 255 to 0 over ICON_FADE_MS.
                    m_nIconAlpha = (u8)(s32)(255.9f * (f32)(ICON_FADE_MS - t) / (f32)ICON_FADE_MS);
                }
                break;
            }
            DrawBanIcon(m_nIconAlpha);
        }
    }
}

void HomeButtonManager_Z::CloseMenu()
{
    // Undoes Update's opening steps; ProgramUnPause comes before the optional re-pause, so a
    // program that was paused before the menu stays paused.
    m_bMenuStarted = 0;
    m_nMenuState = 0;
    if (m_nIconState == 0) ApplyRequested();
    m_fOpeningTimer = 0.0f;
    if (gData.m_pSoundManager) gData.m_pSoundManager->StartFade(0, 0.25f, 0.3f);
    StreamUnPause();
    ProgramUnPause();
    if (gData.m_pScriptManager) gData.m_pScriptManager->m_bHomeMenuOpen = 0;
    if (m_bWasPaused) ProgramPause();
    if (m_bCursorHidden && gData.m_pCursorManager) gData.m_pCursorManager->HideCursor(0, 0);
    m_bCursorHidden = 0;
    if (m_nSavedFrameCap) gData.m_nFlags |= FLAG_FRAME_LIMITER;
    ReadRemotes();
    if (HomeHeld()) m_bWaitHomeRelease = 1;
}

void HomeButtonManager_Z::SpecialCall()
{
    // Acts only while enabled, allowed, and with neither the menu nor the icon running, so
    // SpecialDisplay is never entered twice.
    if (!m_bEnabled || !m_bSpecialCall || m_nMenuState != 0 || m_nIconState != 0) return;
    ReadRemotes();
    RVLInput_Z* input = Input();
    if (input && input->IsHomeButtonMenuCall()) SpecialDisplay();
}

void HomeButtonManager_Z::SpecialDisplay()
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return;
    RVLRenderer_Z* rvl = dynamic_cast<RVLRenderer_Z*>(r);
    const bool wasInFrame = rvl && rvl->IsInFrame();
    // Any frame already in progress is closed so the loop can run complete frames, and one is
    // reopened at the end for the interrupted caller.
    if (wasInFrame) r->EndRender();
    // The last frame time is kept between calls so the first looped frame has a plausible step.
    f32 dt = m_fSpecialDt;
    // NOTE: the loop also ends when the service is switched off meanwhile (a disc error),
    // so that a menu that can no longer close does not hold the program.
    do {
        r->BeginRender();
        LowLevelUpdateProgram(dt);
        r->EndRender();
        EndFrame();
        ReadRemotes();
        dt = gData.GetDeltaTime();
    } while (m_bEnabled && (m_nMenuState != 0 || m_nIconState != 0));
    m_fSpecialDt = dt;
    // One empty frame after the loop, then a fresh frame if the caller was inside one.
    r->BeginRender();
    r->EndRender();
    if (wasInFrame) r->BeginRender();
}

HomeButtonManager_Z::BanIconLayout HomeButtonManager_Z::GetBanIconLayout() const
{
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    BanIconLayout l;
    // Coordinates are in a ±halfWidth by ±halfHeight space, and the icon is 56 units square. On
    // 4:3 it spans x -256 to -200 and y 132 to 188.
    l.halfWidth = wide ? 437.0f : 304.0f;
    l.halfHeight = 228.0f;
    l.left = wide ? -363.0f : -256.0f;
    l.right = l.left + 56.0f;
    l.bottom = 132.0f;
    l.top = 188.0f;
    return l;
}

void HomeButtonManager_Z::DrawBanIcon(u8 alpha)
{
    // Without a bound picture nothing is drawn, and the renderer state is left unchanged.
    if (!m_IconImage.data) return;
    const BanIconLayout l = GetBanIconLayout();
    Ortho(l.halfHeight, -l.halfHeight, -l.halfWidth, l.halfWidth);
    FlatColourState();
    // The picture modulated by a vertex colour carrying the alpha.
    GXTexObj texture;
    GXInitTexObj(&texture, m_IconImage.data, m_IconImage.width, m_IconImage.height, (GXTexFmt)m_IconImage.format,
                 GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    // Corners run top-left, top-right, bottom-right, bottom-left, with texture v growing downward.
    const f32 xs[4] = {l.left, l.right, l.right, l.left}, ys[4] = {l.top, l.top, l.bottom, l.bottom};
    const f32 us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    for (int i = 0; i < 4; ++i) {
        GXPosition3f32(xs[i], ys[i], -1.0f);
        GXColor4u8(255, 255, 255, alpha);
        GXTexCoord2f32(us[i], vs[i]);
    }
    GXEnd();
    GXSetNumTexGens(0);
    RestoreRenderer();
}

void HomeButtonManager_Z::DrawHomeMenu(char)
{
    Renderer_Z* r = gData.m_pRenderer;
    const f32 w = r ? (f32)r->GetScreenWidth() : 640.0f, h = r ? (f32)r->GetScreenHeight() : 480.0f;
    if (RVLRenderer_Z* rvl = dynamic_cast<RVLRenderer_Z*>(r)) {
        // The active material and texture are cleared so the renderer binds its own again after
        // the menu's direct GX drawing.
        rvl->SetActiveMaterial(Material_ZHdl());
        rvl->SetActiveTexture(Bitmap_ZHdl());
    }
    // Two opaque black bands over the top and bottom 2 % of the screen.
    Ortho(0.0f, h, 0.0f, w);
    FlatColourState();
    const f32 band = h * 0.02f;
    ColourQuad(0.0f, 0.0f, w, band, 0, 0, 0, 255);
    ColourQuad(0.0f, h - band, w, h, 0, 0, 0, 255);
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    // Example: a 4:3 screen 640 wide gives halfW = 304 * 640 / 670 ≈ 290.4; at height 480 without
    // PAL 50 Hz, halfH = 228 * 480 / 456 = 240.
    const f32 halfW = wide ? 416.0f * (w / 686.0f) : 304.0f * (w / 670.0f);
    const f32 halfH = m_DataInfo.frameDelta == FRAME_FACTOR_PAL50 ? 228.0f : 228.0f * (h / 456.0f);
    Ortho(halfH, -halfH, -halfW, halfW);
    HBMDraw();
    RestoreRenderer();
}

// State 1 covers both the opening delay and the running menu.
bool HomeMenuOpen() { return gData.m_pHomeButtonManager && gData.m_pHomeButtonManager->m_nMenuState == 1; }
bool HomeIconShown() { return gData.m_pHomeButtonManager && gData.m_pHomeButtonManager->m_nIconState == 1; }

bool DiscWaitServices(DVDHandler::Services what)
{
    HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    switch (what) {
    case DVDHandler::SERVICES_BEFORE_READ:
        // Before each disc read, an allowed special call may take over frames until the menu or
        // icon is done.
        if (home && home->m_bSpecialCall) home->SpecialCall();
        return false;
    case DVDHandler::SERVICES_MENU_OPEN:
        return HomeMenuOpen();
    case DVDHandler::SERVICES_CLOSE_MENU:
        // The service is switched off, which also ends a running SpecialDisplay loop.
        if (home) home->Deactivate();
        return false;
    case DVDHandler::SERVICES_POLL:
        // While the menu is open, polling does nothing, since the menu's own frames read input.
        if (home && !HomeMenuOpen()) {
            if (home->m_bSpecialCall) home->SpecialCall();
            else if (gData.m_pInput) gData.m_pInput->UpdateInput(gData.m_fDeltaTime);
        }
        return false;
    case DVDHandler::SERVICES_POLL_FATAL:
        if (gData.m_pInput) gData.m_pInput->Shut();
        return false;
    }
    return false;
}
