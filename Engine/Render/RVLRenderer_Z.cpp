// RVLRenderer_Z: the frame
// The console renderer's frame: video mode, buffers, render states, the start and end of every
// frame, the active viewport's projection, the frozen picture and the queues' lifetime.
#include "Render/RVLRenderer_Z.h"
#include "Render/Node_Z.h"
#include "Agents/Camera_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/GlobalCommands.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/TextureManager_Z.h"
#include "Render/DrawString_Z.h"
#include "Render/RVLDrawStringROMFont_Z.h"
#include "Mtx.h"
#include "HostGx.h"
#include "Sc.h"
#include "Vi.h"
#include "Render/Light_Z.h"
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// False when no hook is installed.
bool HomeMenuShown() { return CoreHooks_Z::HomeMenuOpen && CoreHooks_Z::HomeMenuOpen(); }

} // namespace

// ---------------------------------------------------------------- render-mode records

#define SAMPLES6 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
// Seven-tap vertical filters: one for the interlaced records, one for the progressive ones.
#define VFILTER_INT {8, 8, 10, 12, 10, 8, 8}
#define VFILTER_PROG {0, 0, 21, 22, 21, 0, 0}

// Render-mode records that ChooseRenderMode picks by TV format, scan and aspect. The 16:9 records
// differ from the 4:3 ones in their horizontal origin and width (17 and 686 against 25 and 670).
GXRenderModeObj PalIntDfScale4x3 = {
    0x4, 640, 480, 540, 25, 17, 670, 540, VI_XFBMODE_DF, 0, 0,
    {{9, 3}, {6, 6}, {3, 9}, {3, 3}, {6, 6}, {9, 9}, {3, 3}, {6, 6}, {9, 9}, {9, 3}, {6, 6}, {3, 9}}, VFILTER_INT};
// PAL records render 480 frame-buffer lines and scale them to 540 video lines.
GXRenderModeObj PalIntDfScale16x9 = {0x4, 640, 480, 540, 17, 17, 686, 540, VI_XFBMODE_DF, 0, 0, SAMPLES6, VFILTER_INT};
GXRenderModeObj NTSCIntDf4x3 = {0x0, 640, 480, 480, 25, 0, 670, 480, VI_XFBMODE_DF, 0, 0, SAMPLES6, VFILTER_INT};
GXRenderModeObj EuRGB60IntDf4x3 = {0x14, 640, 480, 480, 25, 0, 670, 480, VI_XFBMODE_DF, 0, 0, SAMPLES6, VFILTER_INT};
GXRenderModeObj EuRGB60IntDf16x9 = {0x14, 640, 480, 480, 17, 0, 686, 480, VI_XFBMODE_DF, 0, 0, SAMPLES6, VFILTER_INT};
GXRenderModeObj EuRGB60Prog4x3 = {
    0x16, 640, 480, 480, 25, 0, 670, 480, VI_XFBMODE_SF, 0, 0,
    {{6, 3}, {6, 6}, {6, 9}, {6, 3}, {6, 6}, {6, 9}, {6, 3}, {6, 6}, {6, 9}, {6, 3}, {6, 6}, {6, 9}}, VFILTER_PROG};
GXRenderModeObj EuRGB60Prog16x9 = {0x16, 640, 480, 480, 17, 0, 686, 480, VI_XFBMODE_SF, 0, 0, SAMPLES6, VFILTER_PROG};

namespace {

// Field of view used for the whole screen, or for a viewport without a camera.
constexpr f32 DEFAULT_FOV_DEGREES = 60.0f;
constexpr f32 RAD_TO_DEG = 57.2957764f;
// Seconds per video field at 50 Hz and 60 Hz; PaceFrame compares the frame time against them.
constexpr f32 PACING_50HZ = 0.02f;
constexpr f32 PACING_60HZ = 0.016666668f;

// 32-byte aligned allocation from the MEM1 manager, tagged with the caller's name and this file
// and line.
void* AllocMem1(u32 size, const char* tag) { return GetMem1Manager().Alloc(size, tag, __FILE__, __LINE__, 32); }

// Frees, then nulls the pointer, so a second call does nothing.
void FreeMem1(void*& p)
{
    if (p) GetMem1Manager().Free(p);
    p = nullptr;
}

void LoadDebugFont(DrawString_Z* drawer)
{
    if (drawer) drawer->LoadFont();
}

void CleanTextures()
{
    if (gData.m_pTextureManager) gData.m_pTextureManager->Clean();
}

// Half-open rectangle test: viewports that only share an edge do not overlap. An x = 0 viewport of
// width 320 and one at x = 320 give 320 < 320, which is false.
bool Overlap(const Viewport_Z& a, const Viewport_Z& b)
{
    return a.GetX() < b.GetX() + b.GetWidth() && b.GetX() < a.GetX() + a.GetWidth() &&
           a.GetY() < b.GetY() + b.GetHeight() && b.GetY() < a.GetY() + a.GetHeight();
}

// 255 x component, truncated. NOTE: held in [0, 255] so that a colour above 1 from data does
// not wrap.
u8 ColorByte(f32 c)
{
    const f32 v = 255.0f * c;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u8)v;
}

} // namespace

// ---------------------------------------------------------------- construction

RVLRenderer_Z::RVLRenderer_Z() {}

// Shut releases everything. It also works after a failed Init, since each release checks its
// pointer.
RVLRenderer_Z::~RVLRenderer_Z() { Shut(); }

long RVLRenderer_Z::Init(long width, long height)
{
    // The base renderer must initialise first; a failure there leaves everything unallocated.
    if (!Renderer_Z::Init(width, height)) return 0;

    // NOTE: the host has no data cache to invalidate before handing buffers to the processor.
    m_pFifoBuffer = AllocMem1(FIFO_SIZE, "FifoPtr");
    if (!m_pFifoBuffer) {
        ConsoleReport("RVLRenderer_Z::Init : no memory for the graphics FIFO");
        return 0;
    }
    // GX is started on the FIFO buffer; every later GX call in Init depends on it.
    m_pFifo = GXInit(m_pFifoBuffer, FIFO_SIZE);
    VIInit();

    // The mode is chosen and copied into m_RenderMode before VI is configured with it.
    ChooseRenderMode();
    VIConfigure(&m_RenderMode);
    VIFlush();

    const u16 w = (u16)width, efbHeight = m_RenderMode.efbHeight, xfbHeight = m_RenderMode.xfbHeight;
    // Sets the vertical scale from frame-buffer lines to video lines and returns the resulting
    // line count, used for the buffer size. A PAL 480-to-540 mode gives 540 lines.
    const u32 lines = GXSetDispCopyYScale((f32)xfbHeight / (f32)efbHeight);
    GXSetScissor(0, 0, w, efbHeight);
    GXSetDispCopySrc(0, 0, w, efbHeight);
    GXSetDispCopyDst(w, xfbHeight);
    GXSetCopyFilter(GX_FALSE, m_RenderMode.sample_pattern, GX_TRUE, m_RenderMode.vfilter);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetDither(GX_TRUE);
    GXSetFieldMode(m_RenderMode.field_rendering, m_RenderMode.viHeight / 2 == xfbHeight);

    // Width is rounded up to 16 pixels, at 2 bytes per pixel. 640 x 540 x 2 gives 691,200 bytes
    // per video buffer.
    m_nXfbSize = ((u32(w) + 15) & ~15u) * lines * 2;
    m_pBufferA = AllocMem1(m_nXfbSize, "BufferA");
    m_pBufferB = AllocMem1(m_nXfbSize, "BufferB");
    // Holds a whole frame buffer at 4 bytes per pixel, rounded up to 32 bytes: 640 x 480 x 4 =
    // 1,228,800. ClearZBufferArea uses the same figure as its limit.
    m_pGarbageBuffer = AllocMem1((u32(m_RenderMode.fbWidth) * efbHeight * 4 + 31) & ~31u, "GarbageBuffer");
    if (!m_pBufferA || !m_pBufferB || !m_pGarbageBuffer) {
        ConsoleReport("RVLRenderer_Z::Init : no memory for the video buffers");
        return 0;
    }

    InitRenderStates();

    // Buffer A is shown first, and two retraces let it take effect. Drawing starts in B at counter
    // 1, matching EndRender's rule that odd counters use B.
    VISetNextFrameBuffer(m_pBufferA);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    m_pCurrentBuffer = m_pBufferB;
    m_nFrameCounter = 1;
    // The first display copy clears the colour buffer as well.
    m_bClearFrame = 1;

    // Both text drawers draw through this renderer.
    m_pDrawString = new DrawString_Z(this);
    m_pDrawStringROMFont = new RVLDrawStringROMFont_Z(this);
    if (m_pDrawStringROMFont) m_pDrawStringROMFont->Init();
    InitDisplayLists();

    // Placement new, because the pool is a raw aligned allocation. Shut frees each list before the
    // pool.
    m_pTransLists = (DisplayList_Z*)AllocAlignL_Z(sizeof(DisplayList_Z) * NB_TRANS_LISTS, 32, "TransDisplayLists");
    if (m_pTransLists)
        for (int i = 0; i < NB_TRANS_LISTS; ++i) new (&m_pTransLists[i]) DisplayList_Z();
    m_pTransPrims = (Primitive_Z*)AllocAlignL_Z(sizeof(Primitive_Z) * NB_TRANS_PRIMS, 32, "TransPrims");
    m_pShadowRequests =
        (ShadowRequest_Z*)AllocAlignL_Z(sizeof(ShadowRequest_Z) * NB_SHADOW_REQUESTS, 32, "ShadowRequests");
    if (!m_pTransLists || !m_pTransPrims || !m_pShadowRequests) {
        ConsoleReport("RVLRenderer_Z::Init : no memory for the transparent pools");
        return 0;
    }
    // Queue counters start empty, and no frame is open until BeginRender.
    m_nNbTransLists = 0;
    m_nNbTransPrim = 0;
    m_nNbShadowRequests = 0;
    m_bInFrame = 0;
    return 1;
}

void RVLRenderer_Z::ChooseRenderMode()
{
    // Progressive only when both the system setting and VIGetDTVStatus report 1.
    const bool progressive = SCGetProgressiveMode() == 1 && VIGetDTVStatus() == 1;
    u32 format = VIGetTvFormat();
    // The EuRGB60 setting overrides the format VI reports.
    if (SCGetEuRgb60Mode() == 1) format = VI_EURGB60;
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    const GXRenderModeObj* mode;
    switch (format) {
    case VI_EURGB60:
        mode = progressive ? (wide ? &EuRGB60Prog16x9 : &EuRGB60Prog4x3) : (wide ? &EuRGB60IntDf16x9 : &EuRGB60IntDf4x3);
        // 60 Hz formats clear the 50 Hz flag that PaceFrame reads. MPAL and the PAL default leave
        // it as it was.
        gData.m_nFlags &= ~FLAG_50HZ;
        break;
    case VI_NTSC:
        mode = &NTSCIntDf4x3;
        gData.m_nFlags &= ~FLAG_50HZ;
        break;
    case VI_MPAL:
        mode = &GXMpal480IntDf;
        break;
    default:
        mode = wide ? &PalIntDfScale16x9 : &PalIntDfScale4x3;
        break;
    }
    // With zero adjustments the chosen record is copied into m_RenderMode as it is.
    GXAdjustForOverscan(mode, &m_RenderMode, 0, 0);
}

void RVLRenderer_Z::InitRenderStates()
{
    // The saved cull mode is what every 2D draw and the text pass put back.
    m_nSavedCullMode = GX_CULL_FRONT;
    GXSetCullMode(GX_CULL_FRONT);
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // Texture coordinate 0 goes through texture matrix 0, the matrix SetActiveMaterial loads from
    // the material.
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEXCOORD0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);

    // Every attribute 32-bit float, colours RGBA8.
    enum : u8 { P = 1, N = 2, C = 4, T0 = 8, T1 = 16 };
    // Which attributes get a float (or RGBA8 colour) format in vertex formats 0 to 5. Format 5 has
    // two texture coordinates and is used by the grid lists. Format 1 (position, colour, texture)
    // serves the textured 2D quads, and format 2 (position, colour) the untextured ones and lines.
    const u8 formats[6] = {P | N | C | T0, P | C | T0, P | C, P | T0, P, P | N | C | T0 | T1};
    for (int f = 0; f < 6; ++f) {
        const GXVtxFmt fmt = GXVtxFmt(f);
        if (formats[f] & P) GXSetVtxAttrFmt(fmt, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        if (formats[f] & N) GXSetVtxAttrFmt(fmt, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        if (formats[f] & C) GXSetVtxAttrFmt(fmt, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        if (formats[f] & T0) GXSetVtxAttrFmt(fmt, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        if (formats[f] & T1) GXSetVtxAttrFmt(fmt, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
    }

    m_nRenderContext = 0;
    // All ones makes the first SetRenderContext program every state.
    m_nAppliedRenderContext = 0xFFFFFFFFu;
}

void RVLRenderer_Z::InitDisplayLists()
{
    // NOTE: the vertex description (five 8-bit indices) is set first: the processor needs it
    // to record the vertices.
    GXClearVtxDesc();
    // Every attribute is an 8-bit index, so a grid vertex index must stay below 256.
    for (GXAttr a : {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0, GX_VA_TEX1}) GXSetVtxDesc(a, GX_INDEX8);
    // One list per grid size k, for k from 1 to NB_GRID_LISTS.
    for (int k = 1; k <= NB_GRID_LISTS; ++k) {
        DisplayList_Z& list = m_GridLists[k - 1];
        // List size for a k x k grid, rounded down to 32 bytes after adding 95. k = 1 gives ((2 x
        // 10 + 3) x 1 + 95) & ~31 = 96.
        const u32 size = u32(((k + 1) * 10 + 3) * k + 95) & ~31u;
        list.m_pBuffer = AllocAlignL_Z(size, 32, "GridDisplayList");
        if (!list.m_pBuffer) {
            ConsoleReport("RVLRenderer_Z::InitDisplayLists : no memory for a grid list");
            // A failed allocation leaves that list without a buffer, and the loop goes on with the
            // next size.
            continue;
        }
        list.m_nCapacity = size;
        GXBeginDisplayList(list.m_pBuffer, size);
        // k strips of 2(k + 1) vertices, each pairing vertex r(k + 1) + c with the one a row
        // below. For k = 2, row 0 sends 0, 3, 1, 4, 2, 5.
        for (int r = 0; r < k; ++r) {
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT5, u16(2 * (k + 1)));
            for (int c = 0; c <= k; ++c) {
                for (int v : {r * (k + 1) + c, (r + 1) * (k + 1) + c}) {
                    // The same index for each of the five attributes, in the order of the vertex
                    // description.
                    GXPosition1x8(u8(v));
                    GXNormal1x8(u8(v));
                    GXColor1x8(u8(v));
                    GXTexCoord1x8(u8(v));
                    GXTexCoord1x8(u8(v));
                }
            }
            GXEnd();
        }
        // The size actually recorded, which may be less than the capacity.
        list.m_nSize = GXEndDisplayList();
    }
}

void RVLRenderer_Z::Reset()
{
    // Frees the grid lists, then records them again.
    for (DisplayList_Z& list : m_GridLists) list.Free();
    InitDisplayLists();
}

void RVLRenderer_Z::Shut()
{
    for (DisplayList_Z& list : m_GridLists) list.Free();
    for (DisplayList_Z& list : m_TextLists) list.Free();
    m_nNbTextLists = 0;
    delete m_pDrawString;
    m_pDrawString = nullptr;
    delete m_pDrawStringROMFont;
    m_pDrawStringROMFont = nullptr;
    // Only once GX was started: the frame is aborted and the video output blacked before the
    // buffers are freed.
    if (m_pFifo) {
        GXAbortFrame();
        VISetBlack(GX_TRUE);
        VIFlush();
        VIWaitForRetrace();
        m_pFifo = nullptr;
    }
    FreeMem1(m_pBufferA);
    FreeMem1(m_pBufferB);
    m_pCurrentBuffer = nullptr;
    FreeMem1(m_pGarbageBuffer);
    FreeMem1(m_pFifoBuffer);
    if (m_pTransLists) {
        for (int i = 0; i < NB_TRANS_LISTS; ++i) m_pTransLists[i].Free();
        Free_Z(m_pTransLists);
        m_pTransLists = nullptr;
    }
    m_nNbTransLists = 0;
    if (m_pTransPrims) Free_Z(m_pTransPrims);
    m_pTransPrims = nullptr;
    m_nNbTransPrim = 0;
    if (m_pShadowRequests) Free_Z(m_pShadowRequests);
    m_pShadowRequests = nullptr;
    m_nNbShadowRequests = 0;
}

// ---------------------------------------------------------------- frame

void RVLRenderer_Z::SetHardwareViewport(f32 x, f32 y, f32 w, f32 h)
{
    GXSetViewport(x, y, w, h, 0.0f, 1.0f);
    GXSetScissor(u32(x), u32(y), u32(w), u32(h));
}

void RVLRenderer_Z::BeginRender()
{
    // Frame start time, read by PaceFrame.
    m_fFrameStartTime = GetAbsoluteTime();
    const f32 w = (f32)m_nScreenWidth, h = (f32)m_RenderMode.efbHeight;
    // With field rendering, the viewport is jittered for the next field.
    if (m_RenderMode.field_rendering) GXSetViewportJitter(0.0f, 0.0f, w, h, 0.0f, 1.0f, VIGetNextField());
    else GXSetViewport(0.0f, 0.0f, w, h, 0.0f, 1.0f);
    GXSetScissor(0, 0, u32(m_nScreenWidth), m_RenderMode.efbHeight);

    // Forgetting the current material makes the first SetActiveMaterial of the frame reload its
    // texture.
    m_pCurrentMaterial = nullptr;
    m_nNbTextLists = 0;
    // The overflow report is re-armed only after a frame without overflow, so a lasting overflow
    // is reported once.
    if (!m_bTextOverflow) m_bTextOverflowSaid = 0;
    m_bTextOverflow = 0;
    m_nRenderContext = 0;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();

    // The fog colour cache and TEV register 1 reset to white each frame.
    m_FogColor = Vec3f(1.0f, 1.0f, 1.0f);
    GXSetTevColor(GX_TEVREG1, GXColor{255, 255, 255, 255});
    GXSetColorUpdate(GX_TRUE);
    m_bInFrame = 1;
}

void RVLRenderer_Z::Draw()
{
    // Nothing is drawn while the home-menu hook reports the menu open.
    if (HomeMenuShown()) return;
    Renderer_Z::Draw();
    // The frame rate in the top-left corner while "DisplayFps" has it on.
    if (IsFrameRateShown()) {
        char text[32];
        const f32 dt = gData.m_fDeltaTime;
        // A zero delta shows 0 instead of dividing by it. dt = 0.02 shows 50.0.
        snprintf(text, sizeof(text), "FPS %5.1f", dt > 0.0f ? 1.0f / dt : 0.0f);
        // Yellow: readable on a sky as on clouds.
        DrawString(Vec2f(16.0f, 24.0f), text, Color(1.0f, 1.0f, 0.2f, 1.0f));
    }
}

void RVLRenderer_Z::EndRender()
{
    // Queued text is drawn over the frame, and the frozen picture over that, before the copy to
    // video.
    if (m_nNbTextLists > 0) TextPass();
    // While frozen and not being unfrozen, the saved picture covers the active viewport.
    if ((m_nFlags & RENDERER_FLAG_FROZEN) && !(m_nFlags & RENDERER_FLAG_UNFREEZE)) ScreenCopy_Display();
    GXFlush();
    Renderer_Z::EndRender();
    // Copies to the video buffer, then waits at least one retrace.
    CopyToVideoBuffer();
    PaceFrame();
    // Unfreezing takes effect after this frame has been shown; both flags clear together.
    if (m_nFlags & RENDERER_FLAG_UNFREEZE) m_nFlags &= ~(RENDERER_FLAG_FROZEN | RENDERER_FLAG_UNFREEZE);
    FreeTransDisplayLists();
    // NOTE: primitives and shadow requests still queued (by the overlay, which runs no
    // post-render pass, or after the last transparent pass) are dropped here: they point into
    // this frame's contexts and must not be drawn with the next frame's.
    m_nNbTransPrim = 0;
    m_nNbShadowRequests = 0;
    // At the end of the second frame (counter 2), the video output is unblacked and the next copy
    // clears colour again.
    if (m_nFrameCounter == 2) {
        m_bClearFrame = 1;
        VISetBlack(GX_FALSE);
        VIFlush();
    }
    ++m_nFrameCounter;
    // Odd counters draw into B and even ones into A, so the next frame goes into the buffer other
    // than the one just handed to VI.
    m_pCurrentBuffer = (m_nFrameCounter & 1) ? m_pBufferB : m_pBufferA;
    CleanTextures();
    m_bInFrame = 0;
}

void RVLRenderer_Z::TextPass()
{
    SetHardwareViewport(0.0f, 0.0f, (f32)m_nScreenWidth, (f32)m_nScreenHeight);
    GXSetProjection(m_Ortho, GX_ORTHOGRAPHIC);
    GXSetCurrentMtx(GX_IDENTITY);
    GXSetCullMode(GX_CULL_NONE);
    // Texture and alpha-test context: glyph texels at alpha 220 or below are discarded.
    m_nRenderContext = RC_TEXTURE | RC_ALPHA_TEST;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetRenderContext();
    LoadDebugFont(m_pDrawString);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEXCOORD0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    // Alpha is the texture's alone, so vertex alpha cannot change what the alpha test keeps.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // No depth test or write, so text is drawn over everything.
    GXSetZMode(GX_FALSE, GX_LEQUAL, GX_FALSE);
    // Capped at the array size, even if the counter is larger.
    for (s32 i = 0; i < m_nNbTextLists && i < NB_TEXT_LISTS; ++i) {
        const DisplayList_Z& list = m_TextLists[i];
        if (list.m_nSize && list.m_pBuffer) GXCallDisplayList(list.m_pBuffer, list.m_nSize);
    }
    GXSetCullMode(GXCullMode(m_nSavedCullMode));
}

// ---------------------------------------------------------------- text

DisplayList_Z* RVLRenderer_Z::GetTextDisplayList()
{
    // Text lists are a fixed array. Past NB_TEXT_LISTS the caller gets null, and the overflow is
    // flagged for BeginRender.
    if (m_nNbTextLists < NB_TEXT_LISTS) return &m_TextLists[m_nNbTextLists++];
    m_bTextOverflow = 1;
    if (!m_bTextOverflowSaid) {
        m_bTextOverflowSaid = 1;
        ConsoleReport("DrawString : more than %d texts in one frame; the others are not drawn", NB_TEXT_LISTS);
    }
    return nullptr;
}

void RVLRenderer_Z::DrawString(const Vec2f& position, const char* text, const Color& colour)
{
    if (!m_pDrawString) return;
    m_pDrawString->SetColor(ColorByte(colour.r), ColorByte(colour.g), ColorByte(colour.b));
    // The position is truncated to whole pixels.
    m_pDrawString->DrawString(f32(long(position.x)), f32(long(position.y)), text);
}

void RVLRenderer_Z::DrawString(const Vec3f& point, const char* text, char centred)
{
    DrawString(point, text, PureWhiteness, centred);
}

void RVLRenderer_Z::DrawString(const Vec3f& point, const char* text, const Color& colour, char centred)
{
    // Points behind the camera, or beyond the active camera's far distance, are not drawn.
    if (!text || point.z < 0.0f) return;
    Node_Z* cameraNode = m_Viewports[m_nActiveViewport].GetCamera();
    if (cameraNode && point.z > Viewport_Z::GetCameraFar(Viewport_Z::GetCameraObject(cameraNode))) return;
    // NOTE: a point at exactly z = 0 has no projection: nothing is drawn.
    if (point.z == 0.0f) return;
    const f32 k = 1.0f / point.z;
    // Perspective divide by z, scaled by the focal terms, around the screen centre. With x = 2, z
    // = 4, focal 320 and centre 320, screen x = 320 + 0.25 x 2 x 320 = 480.
    Vec2f screen((f32)m_nCenterX + k * point.x * m_fFocal, (f32)m_nCenterY + k * point.y * m_fFocalRatio);
    // Centring allows 8 pixels per character: 10 characters shift the text 40 pixels left.
    if (centred) screen.x -= 4.0f * (f32)strlen(text);
    DrawString(screen, text, colour);
}

void RVLRenderer_Z::DrawStringROMFont(const Vec2f& position, const char* text, const Color& colour, f32 scale)
{
    if (!m_pDrawStringROMFont) return;
    m_pDrawStringROMFont->SetColor(ColorByte(colour.r), ColorByte(colour.g), ColorByte(colour.b));
    m_pDrawStringROMFont->SetScale(scale);
    // Colour bytes, scale and whole-pixel position are handed to the ROM-font drawer.
    m_pDrawStringROMFont->DrawString(long(position.x), long(position.y), text);
}

Vec2f RVLRenderer_Z::GetStringSizeROMFont(const char* text)
{
    if (!m_pDrawStringROMFont) return Vec2f(0.0f, 0.0f);
    return m_pDrawStringROMFont->GetStringSize(text);
}

void RVLRenderer_Z::SetProfiler(char on)
{
    if (m_pDrawString) m_pDrawString->SetDrawProfiler(on);
}

void RVLRenderer_Z::CopyToVideoBuffer()
{
    // The copy's clear values are opaque black and maximum depth.
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    // The colour buffer is normally not cleared between frames: only depth is.
    GXSetColorUpdate((HomeMenuShown() || m_bClearFrame) ? GX_TRUE : GX_FALSE);
    GXSetAlphaUpdate(GX_TRUE);
    GXCopyDisp(m_pCurrentBuffer, GX_TRUE);
    GXDrawDone();
    // The clear request applies to one copy only.
    m_bClearFrame = 0;
    // Init set the filter without antialiasing. From the first copy on, the mode's own setting is
    // used.
    GXSetCopyFilter(m_RenderMode.aa, m_RenderMode.sample_pattern, GX_TRUE, m_RenderMode.vfilter);
    VISetNextFrameBuffer(m_pCurrentBuffer);
    VIFlush();
}

void RVLRenderer_Z::PaceFrame()
{
    // Time since BeginRender, measured before the first wait.
    const f32 elapsed = GetAbsoluteTime() - m_fFrameStartTime;
    VIWaitForRetrace();
    if (gData.m_nFlags & FLAG_FRAME_LIMITER) {
        const f32 field = (gData.m_nFlags & FLAG_50HZ) ? PACING_50HZ : PACING_60HZ;
        // With the limiter on, a frame shorter than one field waits a second retrace. At 60 Hz, a
        // 10 ms frame is still shown for two fields.
        if (elapsed < field) VIWaitForRetrace();
    }
}

void RVLRenderer_Z::FreeTransDisplayLists()
{
    if (m_pTransLists)
        for (s32 i = 0; i < m_nNbTransLists; ++i) m_pTransLists[i].Free();
    m_nNbTransLists = 0;
}

void RVLRenderer_Z::WaitEndFrame() { VIWaitForRetrace(); }

void RVLRenderer_Z::ClearFrameBuffer(long, long, long, long) { m_bClearFrame = 1; }

// Brightness is stored doubled: 0.5 gives 1.0, and anything above 1 gives 2.
void RVLRenderer_Z::SetBrightness(f32 f) { m_fBrightness = 2.0f * Clamp(f, 0.0f, 1.0f); }

f32 RVLRenderer_Z::GetAspectRatio()
{
    return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? ASPECT_16_9 : ASPECT_4_3;
}

// The backup and frozen bitmaps and materials are marked along with the base renderer's handles.
void RVLRenderer_Z::MarkHandles()
{
    Renderer_Z::MarkHandles();
    if (Material_Z* m = m_BackupMaterial) m->MarkHandles();
    if (Bitmap_Z* b = m_BackupBitmap) b->MarkHandles();
    if (Material_Z* m = m_FrozenMaterial) m->MarkHandles();
    if (Bitmap_Z* b = m_FrozenBitmap) b->MarkHandles();
}

// ---------------------------------------------------------------- frozen picture

void RVLRenderer_Z::ScreenCopy_DoCopy()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // The bitmap is made at screen size. If the size later differs, the copy returns without
    // copying.
    const u16 w = (u16)m_nScreenWidth, h = (u16)m_nScreenHeight;
    if (cm && !m_FrozenBitmap.IsValid()) {
        m_FrozenBitmap = cm->NewObject(Name_Z("Bitmap"), Name_Z("EFBCopyBitmap"));
        if (Bitmap_Z* b = m_FrozenBitmap) b->InitBmap(w, h, BM_FORMAT_ARGB8, 0);
    }
    if (cm && !m_FrozenMaterial.IsValid()) {
        m_FrozenMaterial = cm->NewObject(Name_Z("Material"), Name_Z("EFBCopyMaterial"));
        if (Material_Z* m = m_FrozenMaterial) {
            m->SetBitmap(0, m_FrozenBitmap);
            m->SetOpacity(1.0f);
            m->EnableRenderFlag(MAT_RFLAG_CLAMP_U | MAT_RFLAG_CLAMP_V);
        }
    }
    Bitmap_Z* b = m_FrozenBitmap;
    if (!b || !b->GetPixels() || b->GetWidth() != w || b->GetHeight() != h) return;
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetTexCopySrc(0, 0, w, h);
    GXSetTexCopyDst(w, h, GX_TF_RGBA8, GX_FALSE);
    // Copied without clearing, so the frame carries on with what it holds.
    GXCopyTex(b->GetPixels(), GX_FALSE);
    GXPixModeSync();
}

void RVLRenderer_Z::ScreenCopy_Display()
{
    // Nothing is shown until a copy has created the material.
    if (!m_FrozenMaterial.IsValid()) return;
    m_nRenderContext = 0;
    m_nAppliedRenderContext = 0xFFFFFFFFu;
    SetActiveMaterial(m_FrozenMaterial);
    long x, y, w, h;
    m_Viewports[m_nActiveViewport].GetPosAndSize(x, y, w, h);
    Vec2f p0((f32)x, (f32)y), p1((f32)(x + w), (f32)(y + h)), uv0(0.0f, 0.0f), uv1(1.0f, 1.0f);
    Vec3f color(0.5f, 0.5f, 0.5f);
    // Begin2D doubles the colour 0.5, so the picture fills the active viewport at its own
    // brightness.
    DrawQuad(p0, p1, uv0, uv1, color, 1.0f);
}

// ---------------------------------------------------------------- viewports

void RVLRenderer_Z::LoadProjection(long index)
{
    // Defaults: the whole screen at DEFAULT_FOV_DEGREES.
    f32 x = 0.0f, y = 0.0f, w = (f32)m_nScreenWidth, h = (f32)m_nScreenHeight, fov = DEFAULT_FOV_DEGREES;
    if (index != -1) {
        Viewport_Z& vp = m_Viewports[index];
        x = (f32)vp.GetX();
        y = (f32)vp.GetY();
        w = (f32)vp.GetWidth();
        h = (f32)vp.GetHeight();
        if (Node_Z* camera = vp.GetCamera()) {
            // The camera's field of view is stored in radians.
            fov = RAD_TO_DEG * Viewport_Z::GetCameraFov(Viewport_Z::GetCameraObject(camera));
            // A viewport that overlaps an earlier player viewport clears its own depth first, so
            // the earlier view's depth does not hide it.
            for (long j = 0; j < index && j < NB_PLAYER_VIEWPORTS; ++j) {
                if (!Overlap(m_Viewports[j], vp)) continue;
                ClearZBuffer(vp.GetX(), vp.GetY(), vp.GetWidth(), vp.GetHeight());
                break;
            }
        }
    }
    // The vertical angle is the camera's divided by 4/3: 60 degrees gives 45.
    C_MTXPerspective(m_Perspective, fov / 1.3333334f,
                     SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? ASPECT_16_9 : ASPECT_4_3, NEAR_PLANE, FAR_PLANE);
    // The rectangle's own screen pixels: a viewport away from the origin (split screen) draws
    // its 2D quads, offset by its corner, where they belong.
    C_MTXOrtho(m_Ortho, y, y + h, x, x + w, NEAR_PLANE, FAR_PLANE);
    GXSetProjection(m_Perspective, GX_PERSPECTIVE);
    // The hardware viewport and scissor are set to the same rectangle as the ortho matrix.
    SetHardwareViewport(x, y, w, h);
}

void RVLRenderer_Z::SetActiveViewport(long index)
{
    if (index < -1 || index >= NB_VIEWPORTS) {
        Renderer_Z::SetActiveViewport(index);   // says so
        return;
    }
    Renderer_Z::SetActiveViewport(index);
    // The console's screen y axis points the other way.
    if (index != -1) m_fFocalRatio = -m_fFocalRatio;
    // RestoreViewport reads this flag to choose between the whole screen and the active viewport.
    m_bWholeScreen = index == -1;
    LoadProjection(index);
}

void RVLRenderer_Z::RestoreViewport()
{
    GXSetProjection(m_Perspective, GX_PERSPECTIVE);
    if (m_bWholeScreen) {
        SetHardwareViewport(0.0f, 0.0f, (f32)m_nScreenWidth, (f32)m_nScreenHeight);
        return;
    }
    // Reads m_nActiveViewport, so a viewport must be active whenever the whole-screen flag is
    // clear.
    const Viewport_Z& vp = m_Viewports[m_nActiveViewport];
    SetHardwareViewport((f32)vp.GetX(), (f32)vp.GetY(), (f32)vp.GetWidth(), (f32)vp.GetHeight());
}

long RVLRenderer_Z::GetViewportIndex(long x, long y)
{
    // In 16:9 the search uses an offset of 107.
    return FindViewport(x, y, SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? 107 : 0);
}

void RVLRenderer_Z::VpToWorldCoord(long vp, long x, long y, Vec3f& out)
{
    if (SCGetAspectRatio() == SC_ASPECT_RATIO_16x9) {
        // 640-wide input is spread over the wider range: x = 0 gives -107, x = 320 gives 320, and
        // x = 640 gives 747.
        const long wideX = (long)(-107.0f + (f32)x * 854.0f / 640.0f);
        VpToWorldCoordScaled(vp, (f32)wideX, y, 1.3333334f, out);
    } else {
        VpToWorldCoordScaled(vp, (f32)x, y, 1.0f, out);
    }
}

// ---------------------------------------------------------------- matrices and regions

void RVLRenderer_Z::SetLocal2Cam(Mat4x4& m)
{
    f32 mtx[3][4];
    ConvertMtx(&m, mtx);
    // The third row is negated, as DrawLine does, so object z comes out as the negative z the
    // projection expects.
    for (int j = 0; j < 4; ++j) mtx[2][j] = -mtx[2][j];
    SetLocal2Cam(mtx);
}

void RVLRenderer_Z::SetLocal2Cam(f32 (*m)[4])
{
    // The same matrix becomes position matrix 0 and texture matrix 1, the source of the
    // environment coordinates in ApplyTexCoords. Its inverse transpose becomes the normal matrix.
    PSMTXCopy(m, m_Local2Cam);
    GXLoadPosMtxImm(m_Local2Cam, GX_PNMTX0);
    GXLoadTexMtxImm(m_Local2Cam, GX_TEXMTX1, GX_MTX3x4);
    f32 inverse[3][4];
    // A singular matrix gets identity normals instead.
    if (!PSMTXInvXpose(m_Local2Cam, inverse)) PSMTXIdentity(inverse);
    GXLoadNrmMtxImm(inverse, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

void RVLRenderer_Z::ClearZBufferArea(long x, long y, long w, long h)
{
    // NOTE: a region larger than the garbage buffer is refused instead of overrunning it.
    const u64 bytes = (w > 0 && h > 0) ? u64(w) * u64(h) * 4 : 0;
    const u64 room = (u64(m_RenderMode.fbWidth) * m_RenderMode.efbHeight * 4 + 31) & ~31ull;
    if (!m_pGarbageBuffer || bytes == 0 || bytes > room || x < 0 || y < 0) {
        ConsoleReport("ClearZBufferArea : region refused");
        return;
    }
    // NOTE: the console clears depth by a texture copy with clear into the garbage buffer;
    // the host clears the rectangle's depth alone, without the copy.
    GXHostClearDepth(u32(x), u32(y), u32(w), u32(h), 0xFFFFFF);
}

// ---------------------------------------------------------------- queues

void RVLRenderer_Z::GetTransPrim(Primitive_Z** out)
{
    if (!m_pTransPrims || m_nNbTransPrim >= NB_TRANS_PRIMS) {
        *out = nullptr;
        return;
    }
    Primitive_Z* p = &m_pTransPrims[m_nNbTransPrim];
    // NOTE: handed out cleared, so a field its caller leaves is null rather than last frame's.
    std::memset((void*)p, 0, sizeof(*p));
    // Next defaults to the following slot; SortTransPrimList rewrites it.
    p->m_nNext = u16(m_nNbTransPrim + 1);
    ++m_nNbTransPrim;
    *out = p;
}

void RVLRenderer_Z::GetTransDisplayList(DisplayList_Z** out)
{
    // A full pool or a missing pool gives null.
    if (!m_pTransLists || m_nNbTransLists >= NB_TRANS_LISTS) {
        *out = nullptr;
        return;
    }
    *out = &m_pTransLists[m_nNbTransLists++];
}

void RVLRenderer_Z::AddShadowRequest(DrawInfo_Z& info)
{
    // Requests beyond the pool size are dropped silently.
    if (!m_pShadowRequests || m_nNbShadowRequests >= NB_SHADOW_REQUESTS) return;
    m_pShadowRequests[m_nNbShadowRequests++] =
        ShadowRequest_Z{info.m_pViewport, info.m_pCamera, info.m_pCameraNode, info.m_pNode, info.m_pLight};
}

// ---------------------------------------------------------------- render contexts

namespace {

// A null material counts as fully opaque.
f32 MaterialOpacity(Material_Z* m) { return m ? m->GetOpacity() : 1.0f; }

void TevOps(GXTevStageID stage, GXTevScale colorScale, GXTevScale alphaScale)
{
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, colorScale, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, alphaScale, GX_TRUE, GX_TEVPREV);
}

// Reads the texture on coordinate 0 and map 0 when textured: colour = previous x texture,
// alpha = previous x texture alpha; else colour = previous, alpha = previous x constant alpha.
void TextureStage(GXTevStageID stage, bool textured, GXTevScale colorScale)
{
    if (textured) {
        GXSetTevOrder(stage, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
    } else {
        GXSetTevOrder(stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO);
    }
    TevOps(stage, colorScale, GX_CS_SCALE_1);
}

// Lit colour of channel 1 plus register colour 0; alpha: channel 1's (the material alpha).
void LitStage(GXTevStageID stage)
{
    GXSetTevOrder(stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
    GXSetTevColorIn(stage, GX_CC_C0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    TevOps(stage, GX_CS_SCALE_1, GX_CS_SCALE_1);
}

// Colour = lerp(register colour 1, previous, vertex alpha); alpha unchanged.
void FogStage(GXTevStageID stage)
{
    GXSetTevOrder(stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(stage, GX_CC_C1, GX_CC_CPREV, GX_CC_RASA, GX_CC_ZERO);
    GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    TevOps(stage, GX_CS_SCALE_1, GX_CS_SCALE_1);
}

// Channel 0 passes the vertex colour and alpha; channel 1 is lit from registers with the
// light mask (its alpha the unlit material alpha register).
void Channels(int count, u32 lightMask)
{
    GXSetNumChans(u8(count));
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    if (count < 2) return;
    GXSetChanCtrl(GX_COLOR1, GX_TRUE, GX_SRC_REG, GX_SRC_REG, lightMask, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanCtrl(GX_ALPHA1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
}

void Descriptions(std::initializer_list<GXAttr> attrs, GXAttrType type)
{
    GXClearVtxDesc();
    for (GXAttr a : attrs) GXSetVtxDesc(a, type);
}

// Render contexts, in the order SetRenderContext applies them.
// 1. Blend, alpha test and depth: of 0x4, 0x1, 0x2 the first set one wins.
void ApplyBlendAndDepth(u32 rc, Material_Z* material)
{
    // Stage 1's constant alpha is 1 unless blending, which selects K3's alpha, the material
    // opacity. Stages that read KONST alpha then fade by it.
    GXTevKAlphaSel stage1Alpha = GX_TEV_KASEL_1;
    if (rc & RC_ADDITIVE) {
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
        // Additive: source plus destination. Alpha-0 pixels are rejected, and depth is tested but
        // not written.
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
        GXSetZCompLoc(GX_TRUE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    } else if (rc & RC_BLEND) {
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
        GXSetZCompLoc(GX_TRUE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
        GXSetTevKColor(GX_KCOLOR3, GXColor{255, 255, 255, ColorByte(MaterialOpacity(material))});
        stage1Alpha = GX_TEV_KASEL_K3_A;
    } else if (rc & RC_ALPHA_TEST) {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
        // Alpha test keeps pixels above 220. Depth is compared after texturing, so rejected texels
        // write no depth.
        GXSetAlphaCompare(GX_GREATER, 220, GX_AOP_AND, GX_LEQUAL, 255);
        GXSetZCompLoc(GX_FALSE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    } else {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
        GXSetZCompLoc(GX_TRUE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    }
    GXSetTevKAlphaSel(GX_TEVSTAGE1, stage1Alpha);
}

struct TexCoords {
    u8 count = 0;                                   // coordinates generated
    GXTexCoordID env = GX_TEXCOORD_NULL, lightMap = GX_TEXCOORD_NULL;
};

// 2. Texture coordinates.
TexCoords ApplyTexCoords(u32 rc)
{
    TexCoords tc;
    if (rc & RC_TEXTURE) {
        // Coordinates are allocated in order: texture, environment, light map. With only the
        // environment and light-map bits set, they get coordinates 0 and 1.
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
        ++tc.count;
    }
    if (rc & RC_ENVMAP) {
        tc.env = GXTexCoordID(tc.count++);
        // Environment coordinates come from normals through texture matrix 1, the object matrix
        // that SetLocal2Cam loads.
        GXSetTexCoordGen2(tc.env, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX1, GX_FALSE, GX_PTIDENTITY);
    }
    if (rc & RC_LIGHTMAP) {
        tc.lightMap = GXTexCoordID(tc.count++);
        GXSetTexCoordGen2(tc.lightMap, GX_TG_MTX3x4, GX_TG_TEX1, GX_TEXMTX2, GX_FALSE, GX_PTIDENTITY);
    }
    return tc;
}

// 3. Vertex layout, channels and stages: the first layout bit wins; none keeps them.
void ApplyLayout(u32 rc, const TexCoords& tc)
{
    const bool textured = (rc & RC_TEXTURE) != 0;
    // Light mask: bit 0 for light 0, plus one bit per omni. One omni gives 3, two give 7, three
    // give 15.
    const u32 lightMask = (rc & RC_OMNI1) ? 3u : (rc & RC_OMNI2) ? 7u : (rc & RC_OMNI3) ? 15u : 1u;
    const bool fog = (rc & RC_VERTEX_FOG) != 0;
    int stage = 0;
    auto next = [&stage]() { return GXTevStageID(stage++); };
    if (rc & RC_LAYOUT_IDX8) {
        Descriptions({GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0, GX_VA_TEX1}, GX_INDEX8);
        Channels(2, lightMask);
        LitStage(next());
        const GXTevStageID s1 = next();
        GXSetTevOrder(s1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        // Stage 1 multiplies by the vertex colour. Its alpha is previous x constant, which
        // ApplyBlendAndDepth selected.
        GXSetTevColorIn(s1, GX_CC_ZERO, GX_CC_RASC, GX_CC_CPREV, GX_CC_ZERO);
        GXSetTevAlphaIn(s1, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO);
        TevOps(s1, GX_CS_SCALE_1, GX_CS_SCALE_1);
        // The texture stage doubles the colour.
        TextureStage(next(), textured, GX_CS_SCALE_2);
        if (rc & RC_LIGHTMAP) {
            const GXTevStageID s = next();
            GXSetTevOrder(s, tc.lightMap, GX_TEXMAP2, GX_COLOR_NULL);
            GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO);
            GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
            TevOps(s, GX_CS_SCALE_1, GX_CS_SCALE_1);
        }
        if (fog) FogStage(next());
    } else if (rc & RC_LAYOUT_IDX16) {
        Descriptions({GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0}, GX_INDEX16);
        Channels(2, lightMask);
        LitStage(next());
        TextureStage(next(), textured, GX_CS_SCALE_2);
        if (rc & RC_ENVMAP) {
            const GXTevStageID s = next();
            GXSetTevOrder(s, tc.env, GX_TEXMAP2, GX_COLOR_NULL);
            // Adds the environment texture to the previous colour, leaving alpha alone.
            GXSetTevColorIn(s, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
            GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
            TevOps(s, GX_CS_SCALE_1, GX_CS_SCALE_1);
        }
        if (fog) FogStage(next());
    } else if (rc & RC_LAYOUT_AMB) {
        Descriptions({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_DIRECT);
        Channels(2, 0);
        LitStage(next());
        TextureStage(next(), textured, GX_CS_SCALE_2);
        if (fog) FogStage(next());
    } else if (rc & RC_LAYOUT_UNLIT) {
        Descriptions({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_DIRECT);
        Channels(1, 0);
        const GXTevStageID s0 = next();
        GXSetTevOrder(s0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        // Unlit: register 0 times vertex colour. DrawTransparent sets register 0 per primitive.
        GXSetTevColorIn(s0, GX_CC_ZERO, GX_CC_C0, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(s0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        TevOps(s0, GX_CS_SCALE_1, GX_CS_SCALE_1);
        TextureStage(next(), textured, GX_CS_SCALE_1);
    } else if (rc & RC_LAYOUT_POSTEX) {
        // No blending and no depth, whatever step 1 chose.
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
        GXSetZCompLoc(GX_TRUE);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        Descriptions({GX_VA_POS, GX_VA_TEX0}, GX_INDEX8);
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        // Without the texture bit the channel colour goes through alone (x 1, then x 2).
        const GXTevStageID s0 = next();
        GXSetTevOrder(s0, textured ? GX_TEXCOORD0 : GX_TEXCOORD_NULL, textured ? GX_TEXMAP0 : GX_TEXMAP_NULL,
                      GX_COLOR0A0);
        GXSetTevKAlphaSel(s0, GX_TEV_KASEL_1);
        GXSetTevColorIn(s0, GX_CC_ZERO, textured ? GX_CC_TEXC : GX_CC_ONE, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(s0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
        TevOps(s0, GX_CS_SCALE_2, GX_CS_SCALE_2);
    } else if (rc & RC_LAYOUT_SPRITE) {
        Descriptions({GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}, GX_DIRECT);
        Channels(1, 0);
        const GXTevStageID s0 = next();
        GXSetTevOrder(s0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(s0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(s0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        TevOps(s0, GX_CS_SCALE_1, GX_CS_SCALE_1);
    }
    // With no layout bit, no stage is configured and the stage count keeps its last value.
    if (stage) GXSetNumTevStages(u8(stage));
}

} // namespace

GXTexCoordID RVLRenderer_Z::GetNextTexCoorID(GXTexCoordID id)
{
    // Returns the next coordinate after 0 to 6; any other id gives null.
    return (id >= GX_TEXCOORD0 && id <= GX_TEXCOORD6) ? GXTexCoordID(id + 1) : GX_TEXCOORD_NULL;
}

u8 RVLRenderer_Z::SetRenderContext()
{
    const u32 rc = m_nRenderContext;
    // Nothing is programmed when the context equals the applied one. Callers force a full
    // reprogram by setting the applied value to all ones.
    if (rc == m_nAppliedRenderContext) return m_nTexGenCount;
    m_nAppliedRenderContext = rc;
    // Blending first, then coordinates, then layout, because the position-texture layout overrides
    // the blend and depth choice of step 1.
    ApplyBlendAndDepth(rc, m_pCurrentMaterial);
    const TexCoords tc = ApplyTexCoords(rc);
    ApplyLayout(rc, tc);
    // 4. The coordinates generated.
    GXSetNumTexGens(tc.count);
    m_nTexGenCount = tc.count;
    return tc.count;
}

// ---------------------------------------------------------------- hardware lights

void RVLRenderer_Z::SetLight(Light_Z* light, Mat4x4& m, Node_Z* node)
{
    if (!light) return;
    const Vec3f& ambient = light->GetAmbiant();
    // Ambient colour of channel 1, the lit channel.
    GXSetChanAmbColor(GX_COLOR1A1, GXColor{ColorByte(ambient.x), ColorByte(ambient.y), ColorByte(ambient.z), 255});

    GXLightObj obj{};
    Vec3f dir = m * light->GetDirection();
    dir.Normalize();
    GXInitLightDir(&obj, dir.x, dir.y, dir.z);
    // The light sits 10,000 units along its direction from the node (or the origin), in camera
    // space.
    const Vec3f origin = (node && node->GetWorldMatrix()) ? node->GetWorldTranslation() : VEC3F_NULL;
    const Vec3f pos = m * (origin + light->GetDirection() * 10000.0f);
    GXInitLightPos(&obj, pos.x, pos.y, pos.z);
    // Constant angle and distance terms: no fall-off.
    GXInitLightAttn(&obj, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    const Vec3f& c = light->GetColor();
    GXInitLightColor(&obj, GXColor{ColorByte(c.x), ColorByte(c.y), ColorByte(c.z), 255});
    GXLoadLightObjImm(&obj, GX_LIGHT0);
    // A copy is kept per slot: slot 0 is the directional light, slots 1 to 3 the omnis.
    m_HardwareLights[0] = obj;
}

void RVLRenderer_Z::SetOmni(unsigned long index, OmniStruct* omni, Mat4x4& m, Node_Z* node)
{
    // Only three omnis fit, at indices 0 to 2.
    if (index > 2 || !omni) return;
    // The console's camera looks down negative z: the third column is negated meanwhile.
    for (int i = 0; i < 4; ++i) m.m[i][2] = -m.m[i][2];

    GXLightObj obj{};
    const Vec3f nodeT = node ? node->GetTranslation() : VEC3F_NULL;
    Vec3f dir = m * (nodeT - omni->m_Position);
    dir.Normalize();
    GXInitLightDir(&obj, dir.x, dir.y, dir.z);
    const Vec3f pos = m * omni->m_Position;
    GXInitLightPos(&obj, pos.x, pos.y, pos.z);
    // q is about the radius, computed as r^2 x 1/sqrt(r^2): r^2 = 16 gives q = 4.
    const f32 q = omni->m_SqRadius * InvSqrtFast(omni->m_SqRadius), c = omni->m_Scale;
    // With q = 4 and c = 1, the first angle term is 16 + 64 = 80 and both distance terms are 4.
    GXInitLightAttn(&obj, c * (q * q + q * q * q), 0.0f, 0.0f, 0.0f, c * q, c * q);
    GXInitLightColor(&obj, GXColor{ColorByte(omni->m_Color.x), ColorByte(omni->m_Color.y), ColorByte(omni->m_Color.z), 255});
    static const GXLightID kLights[3] = {GX_LIGHT1, GX_LIGHT2, GX_LIGHT3};
    GXLoadLightObjImm(&obj, kLights[index]);
    m_HardwareLights[index + 1] = obj;

    // The column is negated back, so the caller's matrix is returned unchanged.
    for (int i = 0; i < 4; ++i) m.m[i][2] = -m.m[i][2];
}
