/*
 * Tests RVLRenderer_Z against host emulations of GX, VI, SC and the OS clock. The areas covered
 * are video mode choice, the startup black picture and buffer swaps, frame pacing, the frozen
 * screen copy, the text pass, viewports and projections, render context programming, lights,
 * per-frame queues, grid display lists, the home menu and brightness. Each test builds its own
 * RendererTestEnv. Many tests turn on GX tracing and check the recorded call strings or their
 * order. Others read back captured VI pixels or EFB values. Spy subclasses override virtual
 * methods to count or record calls instead of drawing.
 */
#include "Support/RendererTestEnv.h"
#include "Render/Light_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Os.h"
#include "Support/FakeClock.h"
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares field by field, with memcmp only on the sample and filter arrays, so bytes outside the
// listed fields play no part.
bool SameMode(const GXRenderModeObj& a, const GXRenderModeObj& b)
{
    return a.viTVmode == b.viTVmode && a.fbWidth == b.fbWidth && a.efbHeight == b.efbHeight &&
           a.xfbHeight == b.xfbHeight && a.viXOrigin == b.viXOrigin && a.viYOrigin == b.viYOrigin &&
           a.viWidth == b.viWidth && a.viHeight == b.viHeight && a.xFBmode == b.xFBmode &&
           a.field_rendering == b.field_rendering && a.aa == b.aa &&
           std::memcmp(a.sample_pattern, b.sample_pattern, sizeof(a.sample_pattern)) == 0 &&
           std::memcmp(a.vfilter, b.vfilter, sizeof(a.vfilter)) == 0;
}

// Takes the matrices as rows of four and checks each element with float tolerance, reporting the
// failing row and column.
void ExpectSameMtx44(const f32 (*a)[4], const f32 (*b)[4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(a[i][j], b[i][j]) << i << "," << j;
}

// Red and green of the picture now shown, at (x, y).
struct Shown { int r, g, b; };
// Captures the whole VI output into a buffer sized for 640 x 576 RGB. Indexing uses the width the
// capture reports. A failed capture returns -1 in every channel.
Shown ShownAt(u32 x, u32 y)
{
    std::vector<u8> rgb(640 * 576 * 3);
    u32 w = 0, h = 0;
    if (!VIHostCapture(rgb.data(), rgb.size(), &w, &h)) return {-1, -1, -1};
    const u8* p = &rgb[(size_t(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}
bool RedAt(u32 x, u32 y)
{
    const Shown s = ShownAt(x, y);
    // Red means red above 200 with green and blue below 80.
    return s.r > 200 && s.g < 80 && s.b < 80;
}
bool BlackAt(u32 x, u32 y)
{
    const Shown s = ShownAt(x, y);
    // The s.r >= 0 check keeps a failed capture (-1) from counting as black.
    return s.r >= 0 && s.r < 30 && s.g < 30 && s.b < 30;
}

// Counts ScreenCopy_Display calls instead of drawing the frozen picture.
struct FrozenSpy : RVLRenderer_Z {
    void ScreenCopy_Display() override { ++displays; }
    int displays = 0;
};

// Records each ClearZBuffer rectangle and counts DrawTransparent calls, without doing either.
struct ClearSpy : RVLRenderer_Z {
    void ClearZBuffer(long x, long y, long w, long h) override { clears.push_back({x, y, w, h}); }
    void DrawTransparent() override { ++transparent; }
    std::vector<std::vector<long>> clears;
    int transparent = 0;
};

// Converts seconds to OS timer ticks, truncated.
u64 Ticks(double seconds) { return u64(seconds * OS_TIMER_CLOCK); }

} // namespace

TEST(RVLRenderer_Z, VideoModeFollowsTheFormatCableAndSettings)
{
    struct Case {
        const char* name;
        u32 tv, dtv;
        u8 progressive, eurgb60, wide;
        const GXRenderModeObj* mode;
        u32 flag50Hz;   // bit 0x80 after Init, set before it
    };
    const Case cases[] = {
        {"NTSC with a 16:9 television", VI_NTSC, 0, 0, 0, 1, &NTSCIntDf4x3, 0},
        {"NTSC with cable and progressive setting", VI_NTSC, 1, 1, 0, 0, &NTSCIntDf4x3, 0},
        {"EuRGB60 with cable and setting", VI_EURGB60, 1, 1, 0, 0, &EuRGB60Prog4x3, 0},
        {"EuRGB60 progressive 16:9", VI_EURGB60, 1, 1, 0, 1, &EuRGB60Prog16x9, 0},
        {"EuRGB60 setting without the cable", VI_EURGB60, 0, 1, 0, 0, &EuRGB60IntDf4x3, 0},
        {"PAL with the 60 Hz setting, 16:9", VI_PAL, 0, 0, 1, 1, &EuRGB60IntDf16x9, 0},
        {"PAL 50 Hz", VI_PAL, 1, 1, 0, 0, &PalIntDfScale4x3, 0x80},
        {"PAL 50 Hz, 16:9", VI_PAL, 0, 0, 0, 1, &PalIntDfScale16x9, 0x80},
        {"MPAL", VI_MPAL, 0, 0, 0, 0, &GXMpal480IntDf, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererTestEnv env;
        VIHostSetTvFormat(c.tv);
        VIHostSetDTVStatus(c.dtv);
        SCHostSetProgressiveMode(c.progressive);
        SCHostSetEuRgb60Mode(c.eurgb60);
        SCHostSetAspectRatio(c.wide);
        // FLAG_50HZ is set before the renderer is built, so flag50Hz shows whether init clears the
        // flag (0) or keeps it (0x80).
        gData.m_nFlags = FLAG_FRAME_LIMITER | FLAG_50HZ;
        RVLRenderer_Z* r = env.MakeRenderer();
        EXPECT_TRUE(SameMode(r->GetRenderMode(), *c.mode));
        EXPECT_EQ(gData.m_nFlags & FLAG_50HZ, c.flag50Hz);
        // The external frame buffer size is 640 x xfbHeight x 2 bytes for the chosen mode.
        EXPECT_EQ(r->GetXfbSize(), 640u * c.mode->xfbHeight * 2);
        // The projection follows the television's shape whatever the mode.
        EXPECT_FLOAT_EQ(r->GetAspectRatio(), c.wide ? 16.0f / 9.0f : 4.0f / 3.0f);
        r->SetActiveViewport(-1);
        Mtx44 expected;
        // A vertical field of 60 / 1.3333334, which is 45 degrees, with a near plane of 1 and a
        // far plane of 600. Only the aspect ratio follows the widescreen setting.
        C_MTXPerspective(expected, 60.0f / 1.3333334f, c.wide ? 1.7777778f : 1.3333334f, 1.0f, 600.0f);
        ExpectSameMtx44(r->GetPerspective(), expected);
    }
}

TEST(RVLRenderer_Z, PictureStaysBlackUntilTheEndOfTheSecondFrame)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    // Construction already counts one frame and leaves buffer B current.
    EXPECT_EQ(r->GetFrameCounter(), 1u);
    EXPECT_EQ(r->GetCurrentBuffer(), r->GetBufferB());
    EXPECT_TRUE(HostVIIsBlack());
    // Each frame pokes a red block unless told not to, then ends.
    auto frame = [r](bool poke, bool clear = false) {
        r->BeginRender();
        if (poke)
            for (u16 y = 4; y < 18; ++y)   // the copy's vertical filter reaches three lines
                for (u16 x = 10; x < 14; ++x) GXPokeARGB(x, y, 0xFFFF0000);
        r->Draw();
        if (clear) r->ClearFrameBuffer(0, 0, 640, 480);
        r->EndRender();
    };
    frame(true);
    EXPECT_TRUE(HostVIIsBlack());
    EXPECT_TRUE(BlackAt(11, 10));
    // Each EndRender swaps the current buffer, A after the first frame and B after the second.
    EXPECT_EQ(r->GetCurrentBuffer(), r->GetBufferA());
    frame(true);
    EXPECT_FALSE(HostVIIsBlack());   // off from the next retrace on
    EXPECT_EQ(r->GetClearFrame(), 1);
    EXPECT_EQ(r->GetCurrentBuffer(), r->GetBufferB());
    frame(true);                     // the third copy shows the picture and clears colour
    EXPECT_TRUE(RedAt(11, 10));
    frame(false);
    // The block was not poked, and the copy at the end of the previous frame cleared colour, so
    // the point is black.
    EXPECT_TRUE(BlackAt(11, 10));
    frame(true);
    frame(false);                    // colour is not cleared between frames
    EXPECT_TRUE(RedAt(11, 10));
    frame(false, true);              // ClearFrameBuffer: only the next copy clears
    EXPECT_TRUE(RedAt(11, 10));
    frame(false);
    EXPECT_TRUE(BlackAt(11, 10));
    // One frame from construction plus eight calls to frame gives 9.
    EXPECT_EQ(r->GetFrameCounter(), 9u);
    EXPECT_EQ(r->IsInFrame(), 0);
}

TEST(RVLRenderer_Z, FramesLastTwoFieldsWithTheFrameLimiter)
{
    struct Case { const char* name; u32 flags; double work; u32 retraces; };
    const Case cases[] = {
        {"limiter, quick frame", FLAG_FRAME_LIMITER, 0.0, 2},
        {"limiter, a frame longer than a field", FLAG_FRAME_LIMITER, 0.021, 1},
        {"no limiter", 0, 0.0, 1},
        {"limiter at 50 Hz, 18 ms of work", FLAG_FRAME_LIMITER | FLAG_50HZ, 0.018, 2},
        {"limiter at 60 Hz, 18 ms of work", FLAG_FRAME_LIMITER, 0.018, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererTestEnv env;
        // The virtual clock moves only through HostSetTime, so the work time between BeginRender
        // and EndRender is exact.
        HostConfig().virtualClock = true;
        RVLRenderer_Z* r = env.MakeRenderer();
        // Flags are set after MakeRenderer, because init can change FLAG_50HZ, as the video mode
        // test shows.
        gData.m_nFlags = c.flags;
        HostSetTime(Ticks(1.0));
        r->BeginRender();
        HostSetTime(Ticks(1.0 + c.work));
        const u32 before = HostVIGetRetraceCount();
        r->EndRender();
        // One field lasts about 16.68 ms at 59.94 Hz and 20 ms at 50 Hz. With the limiter, 18 ms
        // of work fits in one 50 Hz field, so the frame waits for a second retrace. At 60 Hz the
        // same work already spans a field, so one retrace follows.
        EXPECT_EQ(HostVIGetRetraceCount() - before, c.retraces);
    }
}

TEST(RVLRenderer_Z, PacingHoldsOnTheHostClockEvenWhenSleepsWakeLate)
{
    struct Case { const char* name; u32 flags; s64 lateness; int fields; };
    // One field in nanoseconds, about 16,683,350.
    const s64 field = s64(std::llround(1e9 / 59.94));
    // At most 30 frames a second: ten quick frames take twenty fields, also when every
    // sleep wakes a quarter field late (the fields stay on their beat); without the
    // limiter they take ten.
    const Case cases[] = {
        {"limiter", FLAG_FRAME_LIMITER, 0, 20},
        {"limiter, late wake-ups", FLAG_FRAME_LIMITER, field / 4, 20},
        {"no limiter", 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererTestEnv env;
        RVLRenderer_Z* r = env.MakeRenderer();
        FakeClock clock;
        clock.SetLateness(c.lateness);
        // With the virtual retrace off, fields follow the fake clock, so late wake-ups can shift
        // them.
        VIHostSetVirtualRetrace(false);
        gData.m_nFlags = c.flags;
        const u32 before = HostVIGetRetraceCount();
        for (int i = 0; i < 10; ++i) RendererTestEnv::Frame(r);
        EXPECT_EQ(HostVIGetRetraceCount() - before, u32(c.fields));
        // The clock ends only one lateness past the last field, not one per sleep. Each wait aims
        // at the next field on the beat rather than at a fixed span from when it woke.
        EXPECT_EQ(clock.Now(), c.fields * field + c.lateness);
    }
}

TEST(RVLRenderer_Z, FrozenPictureIsShownUntilTheFrameOfItsRelease)
{
    RendererTestEnv env;
    FrozenSpy* r = env.MakeRenderer<FrozenSpy>();
    RendererTestEnv::Frame(r);
    // Not frozen, so the frozen picture is never displayed.
    EXPECT_EQ(r->displays, 0);
    r->EnableFlag(RENDERER_FLAG_FROZEN);
    RendererTestEnv::Frame(r);
    RendererTestEnv::Frame(r);
    // Each frozen frame displays the copy once.
    EXPECT_EQ(r->displays, 2);
    r->EnableFlag(RENDERER_FLAG_UNFREEZE);   // released at the end of this frame
    RendererTestEnv::Frame(r);
    // The frame that releases the freeze no longer displays, and both flags are cleared at its
    // end.
    EXPECT_EQ(r->displays, 2);
    EXPECT_EQ(r->GetFlags() & (RENDERER_FLAG_FROZEN | RENDERER_FLAG_UNFREEZE), 0u);
    // Off then on in the same frame: never shown, released at its end.
    r->EnableFlag(RENDERER_FLAG_FROZEN | RENDERER_FLAG_UNFREEZE);
    RendererTestEnv::Frame(r);
    EXPECT_EQ(r->displays, 2);
    // Only RENDERER_FLAG_GAME_ACTIVATED is left once both freeze flags are cleared.
    EXPECT_EQ(r->GetFlags(), (u32)RENDERER_FLAG_GAME_ACTIVATED);
}

TEST(RVLRenderer_Z, FrozenPictureCopyMakesItsBitmapAndMaterialOnce)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    // Called before any copy exists, so there is no material to draw with.
    r->ScreenCopy_Display();   // no material yet: nothing
    r->ScreenCopy_DoCopy();
    Bitmap_Z* bitmap = r->GetFrozenBitmap();
    Material_Z* material = r->GetFrozenMaterial();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(bitmap->GetName(), Name_Z("EFBCopyBitmap"));
    EXPECT_EQ(material->GetName(), Name_Z("EFBCopyMaterial"));
    r->ScreenCopy_DoCopy();
    // A second copy reuses the bitmap made by the first.
    EXPECT_EQ((Bitmap_Z*)r->GetFrozenBitmap(), bitmap);
    r->SetRenderContext(RC_BLEND);
    r->ScreenCopy_Display();
    // Displaying the copy resets the render context to 0, whatever was set before.
    EXPECT_EQ(r->GetRenderContext(), 0u);
    // The collector keeps both through the renderer.
    gData.m_pClassManager->CheckHandles();
    EXPECT_EQ((Material_Z*)r->GetFrozenMaterial(), material);
}

TEST(RVLRenderer_Z, TextPassRunsOnlyWithTextAndRestoresTheCullMode)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    // The renderer starts with front culling saved, and the text pass restores it afterwards.
    EXPECT_EQ(r->GetSavedCullMode(), (u32)GX_CULL_FRONT);
    GXHostTraceEnable(true);
    GXHostTraceClear();
    RendererTestEnv::Frame(r);
    // With no text lists, the pass and its cull change never happen.
    EXPECT_FALSE(RendererTestEnv::Traced("GXSetCullMode(0)"));

    // One text list holding a quad.
    DisplayList_Z& list = r->GetTextList(0);
    list.m_nCapacity = 128;
    list.m_pBuffer = AllocAlignL_Z(list.m_nCapacity, 32, "test text list");
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXBeginDisplayList(list.m_pBuffer, list.m_nCapacity);
    GXBegin(GX_QUADS, GX_VTXFMT1, 4);
    for (int i = 0; i < 4; ++i) {
        // Bits 0 and 1 of i give the corners (0,0), (8,0), (0,8), (8,8) at depth -2.
        GXPosition3f32(f32(i & 1) * 8.0f, f32(i >> 1) * 8.0f, -2.0f);
        GXColor1u32(0xFFFFFFFF);
        GXTexCoord2f32(0.0f, 0.0f);
    }
    GXEnd();
    list.m_nSize = GXEndDisplayList();
    ASSERT_GT(list.m_nSize, 0u);

    r->BeginRender();
    // BeginRender resets the text list count, so it is set again after Draw for EndRender to use.
    EXPECT_EQ(r->GetNbTextLists(), 0);
    r->Draw();
    r->SetNbTextLists(1);
    // Clears the trace so it holds only what EndRender issues.
    GXHostTraceClear();
    r->EndRender();
    const std::vector<std::string> trace = RendererTestEnv::Trace();
    // Returns the index of the first trace line equal to the given one, or -1.
    auto at = [&trace](const std::string& line) {
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i] == line) return long(i);
        return -1l;
    };
    const long cullNone = at("GXSetCullMode(0)"), call = at("GXCallDisplayList(" + std::to_string(list.m_nSize) + ")"),
               restore = at("GXSetCullMode(1)"), copy = at("GXCopyDisp(1)");
    ASSERT_NE(cullNone, -1);
    EXPECT_LT(cullNone, call);
    EXPECT_LT(call, restore);
    // Culling is turned off, the list is called, the saved cull mode is restored, and then the
    // display copy runs.
    EXPECT_LT(restore, copy);
    EXPECT_NE(at("GXSetZMode(0, 3, 0)"), -1);   // no depth test or update
}

TEST(RVLRenderer_Z, ActiveViewportLoadsItsProjectionAndClearsDepthUnderOverlaps)
{
    RendererTestEnv env;
    ClearSpy* r = env.MakeRenderer<ClearSpy>();
    // One viewport, with viewport 4 as the overlay that the test also activates.
    r->InitViewport(1);
    Node_ZHdl camera = env.CameraNode("Cam");
    r->GetViewport(0)->SetCamera(camera);
    r->GetViewport(4)->SetCamera(camera);
    GXHostTraceEnable(true);
    GXHostTraceClear();
    r->SetActiveViewport(0);
    // Activating a single viewport alone clears no depth.
    EXPECT_TRUE(r->clears.empty());
    r->SetActiveViewport(4);   // the overlay overlaps viewport 0
    ASSERT_EQ(r->clears.size(), 1u);
    // Activating the overlay after viewport 0 clears depth over the whole 640 x 480 screen.
    EXPECT_EQ(r->clears[0], (std::vector<long>{0, 0, 640, 480}));

    r->InitViewport(2);        // (160, 0, 320, 239) and (160, 241, 320, 239): no overlap
    r->GetViewport(1)->SetCamera(camera);
    r->clears.clear();
    r->SetActiveViewport(1);
    EXPECT_TRUE(r->clears.empty());
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetViewport(160, 241, 320, 239, 0, 1)"));
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetScissor(160, 241, 320, 239)"));

    // -1: the whole screen with a 60-degree perspective; RestoreViewport loads it again.
    r->SetActiveViewport(-1);
    Mtx44 expected;
    C_MTXPerspective(expected, 60.0f / 1.3333334f, 1.3333334f, 1.0f, 600.0f);
    ExpectSameMtx44(r->GetPerspective(), expected);
    GXHostTraceClear();
    r->RestoreViewport();
    // RestoreViewport issues exactly three calls: projection, viewport and scissor, all for the
    // full screen.
    EXPECT_EQ(RendererTestEnv::Trace(), (std::vector<std::string>{"GXSetProjection(0)", "GXSetViewport(0, 0, 640, 480, 0, 1)",
                                                                  "GXSetScissor(0, 0, 640, 480)"}));
    // The overlay's orthographic projection maps its pixels.
    Mtx44 ortho;
    // Top 0, bottom 480, left 0, right 640, so y grows downwards in pixel units.
    C_MTXOrtho(ortho, 0.0f, 480.0f, 0.0f, 640.0f, 1.0f, 600.0f);
    r->SetActiveViewport(4);
    ExpectSameMtx44(r->GetOrtho(), ortho);
}

TEST(RVLRenderer_Z, WidescreenWidensTheViewportsOfScreenPoints)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(1);
    struct Case { u8 wide; long x, index; };
    // At 4:3, x -50 lies off the viewport. At 16:9, screen points stretch so that -106 and 746
    // still land in viewport 0, while -107 and 747 fall outside.
    const Case cases[] = {{0, -50, -1}, {0, 1, 0}, {1, -50, 0}, {1, -107, -1}, {1, -106, 0}, {1, 746, 0}, {1, 747, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wide) + " " + std::to_string(c.x));
        SCHostSetAspectRatio(c.wide);
        EXPECT_EQ(r->GetViewportIndex(c.x, 100), c.index);
    }
}

TEST(RVLRenderer_Z, ScreenPointsBecomePointsOnTheNearPlane)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(2);
    Node_ZHdl camera = env.CameraNode("Cam", Vec3f(10.0f, 0.0f, 0.0f));
    r->GetViewport(0)->SetCamera(camera);   // (160, 0, 320, 239): centre (320, 119)
    r->SetActiveViewport(1);
    Vec3f out(-1.0f, -1.0f, -1.0f);
    // Viewport 1 has no camera, so the output is left as set.
    r->VpToWorldCoord(1, 320, 100, out);    // no camera: untouched
    ExpectVec(out, -1.0f, -1.0f, -1.0f);

    r->VpToWorldCoord(0, 420, 169, out);
    EXPECT_EQ(r->GetActiveViewport(), 1);   // put back
    r->SetActiveViewport(0);
    const f32 f = r->GetFocal();
    // The point (420, 169) is 100 right of and 50 below the centre (320, 119). On the near plane
    // at z 1 this gives x offset 100 / f and y -50 / f, added to the camera at x 10.
    ExpectVec(out, 10.0f + 100.0f / f, -50.0f / f, 1.0f, 1e-5f);   // y grows downwards on screen

    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    r->SetActiveViewport(0);
    const f32 wideF = r->GetFocal();
    // The widescreen focal is the 4:3 focal divided by (16/9) / (4/3), about 1.333.
    EXPECT_NEAR(wideF, f / (1.7777778f / 1.3333334f), 1e-3f);
    r->VpToWorldCoord(0, 420, 169, out);
    // -107 + 420 x 854 / 640 = -107 + 560.44 = 453.44, truncated to 453.
    const long x = long(-107.0f + 420.0f * 854.0f / 640.0f);   // 453
    EXPECT_EQ(x, 453);
    ExpectVec(out, 10.0f + f32(x - 320) / (wideF * 1.3333334f), -50.0f / (wideF * 1.3333334f), 1.0f, 1e-5f);
}

TEST(RVLRenderer_Z, RenderContextProgramsOnlyWhatChanged)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    GXHostTraceEnable(true);
    GXHostTraceClear();
    r->BeginRender();   // the frame's first request programs everything
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetBlendMode(0, 1, 0, 0)"));
    // BeginRender applies context 0, so 0 is now the applied context.
    EXPECT_EQ(r->GetAppliedRenderContext(), 0u);
    GXHostTraceClear();
    // With no argument, SetRenderContext applies the pending context and returns a texture
    // coordinate count. The pending context equals the applied one here, so nothing is
    // reprogrammed.
    EXPECT_EQ(r->SetRenderContext(), 0);
    EXPECT_EQ(GXHostTraceSize(), 0u);   // the applied context again: nothing

    struct Case { const char* name; u32 bits; u8 coords; std::vector<std::string> lines; std::vector<std::string> absent; };
    const Case cases[] = {
        {"additive wins over blend", RC_ADDITIVE | RC_BLEND, 0,
         {"GXSetBlendMode(1, 1, 1, 0)", "GXSetZMode(1, 3, 0)", "GXSetTevKAlphaSel(1, 0)"}, {"GXClearVtxDesc()"}},
        {"blend takes the material opacity on stage 1", RC_BLEND, 0,
         {"GXSetBlendMode(1, 4, 5, 0)", "GXSetTevKColor(3, 255, 255, 255, 255)", "GXSetTevKAlphaSel(1, 31)"}, {}},
        {"alpha test", RC_ALPHA_TEST, 0, {"GXSetAlphaCompare(4, 220, 0, 3, 255)", "GXSetZCompLoc(0)", "GXSetZMode(1, 3, 1)"}, {}},
        {"one and three point lights: one", RC_LAYOUT_IDX8 | RC_OMNI1 | RC_OMNI3, 0,
         {"GXSetChanCtrl(1, 1, 0, 0, 0x3, 2, 1)", "GXSetVtxDesc(14, 2)", "GXSetNumTevStages(3)", "GXSetNumChans(2)"}, {}},
        {"three point lights", RC_LAYOUT_IDX8 | RC_OMNI3, 0, {"GXSetChanCtrl(1, 1, 0, 0, 0xf, 2, 1)"}, {}},
        {"no point light", RC_LAYOUT_IDX16, 0, {"GXSetChanCtrl(1, 1, 0, 0, 0x1, 2, 1)", "GXSetVtxDesc(9, 3)", "GXSetNumTevStages(2)"}, {}},
        {"texture with layout 0x100 turns depth off", RC_TEXTURE | RC_LAYOUT_POSTEX | RC_BLEND, 1,
         {"GXSetTexCoordGen2(0, 0, 4, 30, 0, 125)", "GXSetZMode(0, 7, 0)", "GXSetNumTexGens(1)", "GXSetTevOrder(0, 0, 0, 4)",
          "GXSetTevColorOp(0, 0, 0, 1, 1, 0)"},
         {}},
        {"environment map and fog", RC_LAYOUT_IDX16 | RC_TEXTURE | RC_ENVMAP | RC_VERTEX_FOG, 2,
         {"GXSetTexCoordGen2(1, 1, 1, 33, 0, 125)", "GXSetTevOrder(2, 1, 2, 255)", "GXSetNumTevStages(4)",
          "GXSetTevColorIn(3, 4, 0, 11, 15)", "GXSetNumTexGens(2)"},
         {}},
        {"light map without texture", RC_LAYOUT_IDX8 | RC_LIGHTMAP | RC_VERTEX_FOG, 1,
         {"GXSetTexCoordGen2(0, 0, 5, 36, 0, 125)", "GXSetTevOrder(3, 0, 2, 255)", "GXSetNumTevStages(5)"}, {}},
        {"sprite", RC_LAYOUT_SPRITE | RC_TEXTURE, 1, {"GXSetNumChans(1)", "GXSetNumTevStages(1)", "GXSetTevAlphaIn(0, 7, 4, 5, 7)"}, {}},
        {"ambient only", RC_LAYOUT_AMB, 0, {"GXSetChanCtrl(1, 1, 0, 0, 0x0, 2, 1)", "GXSetVtxDesc(9, 1)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Applies every bit except the two index layouts first, so each case starts from a
        // different applied context, and its own groups must be reprogrammed.
        r->SetRenderContext(0xFFFFFFFFu & ~RC_LAYOUT_IDX8 & ~RC_LAYOUT_IDX16);   // something else first
        r->SetRenderContext();
        GXHostTraceClear();
        r->SetRenderContext(c.bits);
        // The return value counts the texture coordinates the case programs: 0, 1 or 2.
        EXPECT_EQ(r->SetRenderContext(), c.coords);
        EXPECT_EQ(r->GetAppliedRenderContext(), c.bits);
        for (const std::string& line : c.lines) EXPECT_TRUE(RendererTestEnv::Traced(line)) << line;
        for (const std::string& line : c.absent) EXPECT_FALSE(RendererTestEnv::Traced(line)) << line;
    }
    struct Next { int id, next; };
    // IDs step by one up to 6 -> 7. The last one, 7, and 255 both give 255.
    for (Next n : {Next{0, 1}, Next{6, 7}, Next{7, 255}, Next{255, 255}})
        EXPECT_EQ(RVLRenderer_Z::GetNextTexCoorID(GXTexCoordID(n.id)), n.next) << n.id;
}

TEST(RVLRenderer_Z, AdditiveContextAddsColours)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    // A full frame first, so the depth buffer is cleared before the quads are drawn.
    RendererTestEnv::Frame(r);   // depth cleared to the farthest
    r->BeginRender();
    r->SetActiveViewport(-1);
    GXSetProjection(r->GetOrtho(), GX_ORTHOGRAPHIC);
    Mtx identity;
    PSMTXIdentity(identity);
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    // TEV register 0 is set to white, so the vertex colour reaches the EFB unchanged.
    GXSetTevColor(GX_TEVREG0, GXColor{255, 255, 255, 255});
    r->SetRenderContext(RC_LAYOUT_UNLIT | RC_ADDITIVE);
    r->SetRenderContext();
    // The same quad is drawn twice with red 100. The additive context sums the two draws to about
    // 200.
    for (int pass = 0; pass < 2; ++pass) {
        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
        const f32 xs[4] = {100, 120, 120, 100}, ys[4] = {100, 100, 120, 120};
        for (int i = 0; i < 4; ++i) {
            GXPosition3f32(xs[i], ys[i], -5.0f);
            GXColor4u8(100, 0, 0, 255);
            GXTexCoord2f32(0.0f, 0.0f);
        }
        GXEnd();
    }
    const u32 argb = GXHostReadEfb(110, 110);
    EXPECT_NEAR(int((argb >> 16) & 0xFF), 200, 2);
    // Green and blue stay 0 after both additions.
    EXPECT_EQ(argb & 0xFFFF, 0u);
    r->EndRender();
}

TEST(RVLRenderer_Z, PointLightsTakeSlotsOneToThree)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    Mat4x4 m;
    m.SetIdentity();
    m.m[3][0] = 1.0f;
    const Mat4x4 before = m;
    OmniStruct omni{Vec3f(0.0f, 0.0f, 5.0f), 1.0f, Vec3f(1.0f, 0.5f, 0.0f), 4.0f};
    GXHostTraceEnable(true);
    GXHostTraceClear();
    // Index 3 is outside the three point slots, so nothing is loaded and the matrix is unchanged.
    r->SetOmni(3, &omni, m, nullptr);
    EXPECT_EQ(GXHostTraceSize(), 0u);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof(m)), 0);

    struct Case { unsigned long index; const char* line; };
    // Point light index i loads hardware slot i + 1, so the masks are 0x2, 0x4 and 0x8.
    for (Case c : {Case{0, "GXLoadLightObjImm(0x2)"}, Case{1, "GXLoadLightObjImm(0x4)"}, Case{2, "GXLoadLightObjImm(0x8)"}}) {
        SCOPED_TRACE(c.index);
        GXHostTraceClear();
        r->SetOmni(c.index, &omni, m, nullptr);
        EXPECT_EQ(RendererTestEnv::Trace(), std::vector<std::string>{c.line});
        EXPECT_EQ(std::memcmp(&m, &before, sizeof(m)), 0);   // put back exactly
        const GXLightObj& l = r->GetHardwareLight(int(c.index) + 1);
        EXPECT_NEAR(l.pos[0], 1.0f, 1e-6f);
        // The light at z 5 under a matrix moved by x 1 appears at (1, ?, -5).
        EXPECT_NEAR(l.pos[2], -5.0f, 1e-6f);    // the console looks down -z
        // q = 2, c = 1: brightness (q + q^2) / (d + d^2), 1 at d = q.
        EXPECT_NEAR(l.a0, 12.0f, 1e-3f);
        EXPECT_FLOAT_EQ(l.a1, 0.0f);
        EXPECT_FLOAT_EQ(l.k0, 0.0f);
        EXPECT_NEAR(l.k1, 2.0f, 1e-4f);
        EXPECT_NEAR(l.k2, 2.0f, 1e-4f);
        EXPECT_EQ(l.color.r, 255);
        // 0.5 x 255 = 127.5, truncated to 127.
        EXPECT_EQ(l.color.g, 127);
        EXPECT_EQ(l.color.b, 0);
    }
}

TEST(RVLRenderer_Z, DirectionalLightIsAFarPointLight)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    Mat4x4 m;
    m.SetIdentity();
    GXHostTraceEnable(true);
    GXHostTraceClear();
    // A null light loads nothing.
    r->SetLight(nullptr, m, nullptr);
    EXPECT_EQ(GXHostTraceSize(), 0u);

    Light_ZHdl light = env.Scene().Manager().NewObject(Name_Z("Light"), Name_Z("Sun"));
    light->SetColor(Vec3f(1.0f, 0.5f, 0.25f));
    light->SetAmbiant(Vec3f(0.2f, 0.2f, 0.2f));
    Node_ZHdl node = env.Scene().NodeAt("Lit", Vec3f(1.0f, 2.0f, 3.0f));
    light->UpdateObject(node, nullptr);   // direction +z
    r->SetLight(light, m, node);
    EXPECT_EQ(RendererTestEnv::Trace(),
              (std::vector<std::string>{"GXSetChanAmbColor(5, 51, 51, 51, 255)", "GXLoadLightObjImm(0x1)"}));
    const GXLightObj& l = r->GetHardwareLight(0);
    // The light is placed 10000 units from the node at (1, 2, 3) along +z, which gives 10003.
    EXPECT_NEAR(l.pos[2], 10003.0f, 1e-2f);
    EXPECT_NEAR(l.pos[0], 1.0f, 1e-4f);
    EXPECT_NEAR(l.dir[2], -1.0f, 1e-3f);   // kept pointing back to the light
    // a0 and k0 of 1 with no other terms leave the far point unattenuated.
    EXPECT_FLOAT_EQ(l.a0, 1.0f);
    EXPECT_FLOAT_EQ(l.k0, 1.0f);
    EXPECT_EQ(l.color.g, 127);
    // 0.5 x 255 and 0.25 x 255 truncate to 127 and 63.
    EXPECT_EQ(l.color.b, 63);
}

TEST(RVLRenderer_Z, QueuesOfAFrameDoNotReachTheNext)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    r->InitViewport(1);
    r->BeginRender();
    DrawInfo_Z info;
    for (int i = 0; i < 9; ++i) r->AddShadowRequest(info);
    // The shadow queue holds eight requests, and the ninth is dropped.
    EXPECT_EQ(r->GetNbShadowRequests(), 8);   // the ninth is dropped
    Primitive_Z* prim = nullptr;
    r->GetTransPrim(&prim);
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(prim->m_nNext, 1);
    DisplayList_Z* list = nullptr;
    r->GetTransDisplayList(&list);
    ASSERT_NE(list, nullptr);
    // Gives the transparent list a buffer, so the end of the frame must free it.
    list->m_pBuffer = AllocAlignL_Z(64, 32, "test list");
    list->m_nCapacity = 64;
    r->Draw();
    r->EndRender();
    // Requests and primitives left after the frame's passes are dropped with the frame.
    EXPECT_EQ(r->GetNbShadowRequests(), 0);
    EXPECT_EQ(r->GetNbTransPrim(), 0);
    EXPECT_EQ(r->GetNbTransLists(), 0);
    // The end of the frame frees the list's buffer.
    EXPECT_EQ(list->m_pBuffer, nullptr);
    // The pool is whole again after the frame, so all NB_TRANS_PRIMS slots can be taken, and only
    // the next one fails.
    for (int i = 0; i < RVLRenderer_Z::NB_TRANS_PRIMS; ++i) r->GetTransPrim(&prim);
    EXPECT_NE(prim, nullptr);
    r->GetTransPrim(&prim);
    EXPECT_EQ(prim, nullptr);   // 2,049th
}

TEST(RVLRenderer_Z, GridListsHoldTheirStripsAndResetRebuildsThem)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer();
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const DisplayList_Z& list = r->GetGridList(k - 1);
        // For k = 1 the commands take ((2 x 10) + 3) x 1 = 23 bytes. That rounds up to a size of
        // 32, and (23 + 95) & ~31 gives a capacity of 96.
        const u32 commands = u32(((k + 1) * 10 + 3) * k);
        EXPECT_EQ(list.m_nSize, (commands + 31) & ~31u);
        EXPECT_LE(list.m_nSize, list.m_nCapacity);
        EXPECT_EQ(list.m_nCapacity, u32(((k + 1) * 10 + 3) * k + 95) & ~31u);
        // The first strip: opcode, count, then vertex 0 (index 0 five times) and vertex k+1.
        const u8* b = (const u8*)list.m_pBuffer;
        EXPECT_EQ(b[0], 0x98 | 5);
        // The strip's vertex count is 2 x (k + 1).
        EXPECT_EQ((b[1] << 8) | b[2], 2 * (k + 1));
        EXPECT_EQ(b[3], 0);
        EXPECT_EQ(b[8], k + 1);
        EXPECT_EQ(b[12], k + 1);
    }
    r->Reset();
    // For k = 10, 1130 bytes of commands round up to 1152, so Reset has rebuilt the lists.
    EXPECT_EQ(r->GetGridList(9).m_nSize, 1152u);
    r->Shut();
    EXPECT_EQ(r->GetGridList(0).m_pBuffer, nullptr);
    // A second Shut after the lists are freed changes nothing.
    r->Shut();   // twice: nothing more
}

TEST(RVLRenderer_Z, HomeMenuHidesTheViewportsAndClearsTheCopy)
{
    RendererTestEnv env;
    ClearSpy* r = env.MakeRenderer<ClearSpy>();
    RendererTestEnv::Frame(r);
    RendererTestEnv::Frame(r);
    RendererTestEnv::Frame(r);   // the first frames clear anyway
    HomeButtonManager_Z* home = new HomeButtonManager_Z;
    gData.m_pHomeButtonManager = home;
    GXHostTraceEnable(true);
    GXHostTraceClear();
    r->transparent = 0;
    RendererTestEnv::Frame(r);
    EXPECT_EQ(r->transparent, 2);    // the overlay
    EXPECT_TRUE(RendererTestEnv::Traced("GXSetColorUpdate(0)"));   // a normal frame keeps colour
    // With the menu open, the overlay's transparent passes are skipped.
    home->m_nMenuState = 1;
    r->transparent = 0;
    GXHostTraceClear();
    RendererTestEnv::Frame(r);
    EXPECT_EQ(r->transparent, 0);
    const std::vector<std::string> trace = RendererTestEnv::Trace();
    bool clearsColour = false;
    for (size_t i = 1; i < trace.size(); ++i)
        if (trace[i] == "GXCopyDisp(1)") clearsColour = trace[i - 2] == "GXSetColorUpdate(1)";
    EXPECT_TRUE(clearsColour);
    delete home;
    gData.m_pHomeButtonManager = nullptr;
}

TEST(RVLRenderer_Z, BrightnessIsKeptDoubledAndClamped)
{
    RendererTestEnv env;
    RVLRenderer_Z* r = env.MakeRenderer(false);
    struct Case { f32 in, kept; };
    // The value is doubled and clamped to 0..2: 0.3 gives 0.6, -1 gives 0, and 2 and 1 both give
    // 2.
    for (Case c : {Case{0.3f, 0.6f}, Case{-1.0f, 0.0f}, Case{2.0f, 2.0f}, Case{1.0f, 2.0f}}) {
        r->SetBrightness(c.in);
        EXPECT_FLOAT_EQ(r->GetBrightness(), c.kept) << c.in;
    }
}
