// Video interface: latching at VIFlush, blanking, frame counting, screenshots and capture.
#include "Gx.h"
#include "HostGx.h"
#include "Vi.h"
#include "Support/FakeClock.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A video buffer of w x h pixels filled with one YUV colour (bytes Y0 U Y1 V).
std::vector<u8> Xfb(u32 w, u32 h, u8 y, u8 u, u8 v)
{
    std::vector<u8> b(size_t(w) * h * 2);
    for (size_t i = 0; i < b.size(); i += 4) { b[i] = y; b[i + 1] = u; b[i + 2] = y; b[i + 3] = v; }
    return b;
}

struct ViFixture : testing::Test {
    void SetUp() override
    {
        VIHostReset();
        VIHostSetVirtualRetrace(true);
        VIInit();
        VIConfigure(&GXNtsc480IntDf);
    }
    void TearDown() override { VIHostReset(); }
    std::string TempPath(const char* name)
    {
        return (std::filesystem::temp_directory_path() / (std::string("pommet_vi_") + std::to_string(::getpid()) + name)).string();
    }
};

} // namespace

using Vi = ViFixture;

TEST_F(Vi, BlackKeepsThePictureBlack)
{
    std::vector<u8> white = Xfb(640, 480, 235, 128, 128);
    std::vector<u8> rgb(640 * 480 * 3);
    u32 w = 0, h = 0;
    VISetNextFrameBuffer(white.data());
    VIFlush();
    VIWaitForRetrace();
    ASSERT_TRUE(VIHostCapture(rgb.data(), rgb.size(), &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(rgb[0], 0);                  // black since VIInit
    VISetBlack(GX_FALSE);
    VIWaitForRetrace();                    // not flushed yet: still black
    ASSERT_TRUE(VIHostCapture(rgb.data(), rgb.size(), &w, &h));
    EXPECT_EQ(rgb[0], 0);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_TRUE(VIHostCapture(rgb.data(), rgb.size(), &w, &h));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[640 * 480 * 3 - 1], 255);
    VISetBlack(GX_TRUE);
    VIFlush();
    for (int i = 0; i < 3; ++i) VIWaitForRetrace();
    ASSERT_TRUE(VIHostCapture(rgb.data(), rgb.size(), &w, &h));
    for (size_t i = 0; i < rgb.size(); i += 997) ASSERT_EQ(rgb[i], 0) << i;
}

TEST_F(Vi, ScreenshotOfARequestedFrame)
{
    struct Case { const GXRenderModeObj* mode; u32 width, height; };
    static GXRenderModeObj pal = GXPal528IntDf;
    pal.xfbHeight = 540;
    const Case cases[] = {{&GXNtsc480IntDf, 640, 480}, {&pal, 640, 540}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        VIHostReset();
        VIHostSetVirtualRetrace(true);
        VIInit();
        VIConfigure(c.mode);
        const std::string path = TempPath("shot.png");
        std::remove(path.c_str());
        ASSERT_TRUE(VIHostRequestScreenshot(2, path.c_str()));
        std::vector<u8> red = Xfb(c.width, c.height, 82, 90, 240), blue = Xfb(c.width, c.height, 41, 240, 110);
        VISetBlack(GX_FALSE);
        VISetNextFrameBuffer(red.data());
        VIFlush();
        VIWaitForRetrace();
        EXPECT_FALSE(std::filesystem::exists(path));       // frame 1 shown, 2 requested
        VISetNextFrameBuffer(blue.data());
        VIFlush();
        VIWaitForRetrace();
        EXPECT_EQ(VIHostGetFrameCount(), 2u);
        ASSERT_TRUE(std::filesystem::exists(path));
        std::vector<u8> rgb;
        u32 w = 0, h = 0;
        ASSERT_TRUE(VIHostReadPng(path.c_str(), &rgb, &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_LT(rgb[0], 40);                 // blue
        EXPECT_GT(rgb[2], 200);
        std::remove(path.c_str());
    }
}

TEST_F(Vi, RetraceIsPacedByTheClock)
{
    struct Case { const char* name; u32 mode; double rate; };
    const Case cases[] = {
        {"60 Hz", VI_TVMODE(VI_NTSC, VI_INTERLACE), 59.94},
        {"50 Hz", VI_TVMODE(VI_PAL, VI_INTERLACE), 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        GXRenderModeObj mode = GXNtsc480IntDf;
        mode.viTVmode = c.mode;
        VIConfigure(&mode);
        VIHostSetVirtualRetrace(false);
        const s64 field = s64(std::llround(1e9 / c.rate));
        const u32 count = VIGetRetraceCount();
        VIWaitForRetrace();                 // the first wait sets the beat: one field from now
        EXPECT_EQ(clock.Now(), field);
        for (int i = 0; i < 3; ++i) VIWaitForRetrace();
        EXPECT_EQ(clock.Now(), 4 * field);
        EXPECT_EQ(VIGetRetraceCount(), count + 4);
        // Work shorter than a field does not delay the next retrace.
        clock.Advance(field / 2);
        VIWaitForRetrace();
        EXPECT_EQ(clock.Now(), 5 * field);
        // Late wake-ups, as on a loaded machine, do not push the beat back.
        clock.SetLateness(field / 4);
        VIWaitForRetrace();
        VIWaitForRetrace();
        EXPECT_EQ(clock.Now(), 7 * field + field / 4);
        // A wait that falls more than a field behind starts the beat again from now.
        clock.SetLateness(0);
        clock.Advance(3 * field);
        VIWaitForRetrace();
        EXPECT_EQ(clock.Now(), 11 * field + field / 4);
        VIWaitForRetrace();
        EXPECT_EQ(clock.Now(), 12 * field + field / 4);
    }
}

TEST_F(Vi, HostSettingsAnswerTheQueries)
{
    EXPECT_EQ(VIGetTvFormat(), u32(VI_NTSC));
    VIHostSetTvFormat(VI_PAL);
    VIHostSetDTVStatus(1);
    EXPECT_EQ(VIGetTvFormat(), u32(VI_PAL));
    EXPECT_EQ(VIGetDTVStatus(), 1u);
    // no display in tests: asking for a window falls back to headless
    const char* display = std::getenv("DISPLAY");
    if (!display && !std::getenv("WAYLAND_DISPLAY")) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(VIHostSetPresenter(VI_HOST_WINDOW), VI_HOST_HEADLESS);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("headless"), std::string::npos);
    }
}

TEST_F(Vi, CopyDispThroughTheVideoBuffer)
{
    // EFB colours -> GXCopyDisp (YUV 4:2:2) -> VI -> RGB: grey survives within rounding
    GXInit(nullptr, 0x100000);
    GXHostClearEfb(0xFF808080u, 0xFFFFFF);
    u32* efb = GXHostEfbWindow();
    for (u32 y = 0; y < 480; ++y) efb[y * 1024 + 10] = efb[y * 1024 + 11] = 0xFFFF0000u;
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    EXPECT_EQ(GXSetDispCopyYScale(1.0f), 480u);
    std::vector<u8> xfb(640 * 480 * 2);
    GXCopyDisp(xfb.data(), GX_FALSE);
    EXPECT_EQ(xfb[0], 126);                               // Y of grey 128
    VISetBlack(GX_FALSE);
    VISetNextFrameBuffer(xfb.data());
    VIFlush();
    VIWaitForRetrace();
    std::vector<u8> rgb(640 * 480 * 3);
    u32 w, h;
    ASSERT_TRUE(VIHostCapture(rgb.data(), rgb.size(), &w, &h));
    EXPECT_NEAR(rgb[(100 * 640 + 100) * 3], 128, 1);
    EXPECT_NEAR(rgb[(100 * 640 + 10) * 3], 255, 2);       // red pair
    EXPECT_NEAR(rgb[(100 * 640 + 10) * 3 + 1], 0, 2);
    // PAL: 480 lines stretched to 540
    GXSetDispCopySrc(0, 0, 640, 480);
    EXPECT_EQ(GXSetDispCopyYScale(GXGetYScaleFactor(480, 540)), 540u);
}
