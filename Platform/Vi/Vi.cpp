// Vi.cpp: the video interface: latching of the next frame buffer and blanking at VIFlush,
// retrace pacing on the host's real clock (or none under a virtual retrace), the frame count,
// screenshots and the capture seam. The presenter (ViInternal.h) is chosen through HostGx.h.
#include "Vi.h"
#include "Gx.h"
#include "HostGx.h"
#include "ViInternal.h"
#include "Host.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vi {

// A screenshot to write to path once frameCount reaches frame.
struct Request { u32 frame; std::string path; };

// VISetNextFrameBuffer and VISetBlack set the pending values, VIFlush copies them to the latched
// ones, and the next VIWaitForRetrace copies the latched buffer into shown.
static const void* pendingFb = nullptr;
static bool pendingFbSet = false;
static bool pendingBlack = true;
static const void* latchedFb = nullptr;
static bool latchedBlack = true;
static bool latchedChanged = false;
static u32 fbWidth = 640, xfbHeight = 480, tvMode = 0;
static u32 frameCount = 0, retraceCount = 0;
static u32 tvFormat = VI_NTSC, dtvStatus = 0;
static bool immediateRetrace = false, wide = false;
static std::unique_ptr<Presenter> presenter = OpenNullPresenter();
static std::vector<Request> requests;
static Picture shown;
static s64 nextRetrace = 0;                  // ns of the host's real clock
// False until the first paced wait, and again after a reset or a change of retrace mode, so that
// the next wait starts the schedule from now.
static bool paced = false;

// Copies 2 bytes a pixel, so a 640x480 buffer must hold 614400 bytes. Without a buffer the picture
// is all zero bytes and is marked black.
static void LatchPicture()
{
    shown.width = fbWidth;
    shown.height = xfbHeight;
    shown.black = latchedBlack;
    if (latchedFb) {
        const size_t bytes = size_t(fbWidth) * xfbHeight * 2;
        shown.yuv.resize(bytes);
        std::memcpy(shown.yuv.data(), latchedFb, bytes);
        shown.valid = true;
    } else {
        shown.yuv.assign(size_t(fbWidth) * xfbHeight * 2, 0);
        shown.valid = true;
        shown.black = true;
    }
}

// Writes every request whose frame has been reached, late ones included, from the picture just
// presented. The index moves on only past a request that is kept, because erase shifts the rest
// down.
static void ServeRequests()
{
    for (size_t i = 0; i < requests.size();) {
        if (requests[i].frame > frameCount) { ++i; continue; }
        std::vector<u8> rgb(size_t(shown.width) * shown.height * 3);
        YuvToRgb(shown, rgb.data());
        VIHostWritePng(requests[i].path.c_str(), rgb.data(), shown.width, shown.height);
        requests.erase(requests.begin() + long(i));
    }
}

static double FieldRate()
{
    // The TV format is the mode's value above its low 2 bits. PAL formats give 50 fields a second
    // and all others give 59.94.
    const u32 fmt = tvMode >> 2;
    return (fmt == VI_PAL || fmt == VI_DEBUG_PAL) ? 50.0 : 59.94;
}

// Each pair of pixels shares one U and one V, stored as Y0 U Y1 V, and the fixed-point factors are
// scaled by 256. For Y 235 with U and V at 128, c is 298 * 219 = 65262, and each channel is (65262
// + 128) >> 8 = 255.
void YuvToRgb(const Picture& pic, u8* rgb)
{
    const size_t n = size_t(pic.width) * pic.height;
    if (pic.black || !pic.valid) { std::memset(rgb, 0, n * 3); return; }
    auto clamp = [](int v) { return u8(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    for (u32 y = 0; y < pic.height; ++y) {
        const u8* row = pic.yuv.data() + size_t(y) * pic.width * 2;
        u8* out = rgb + size_t(y) * pic.width * 3;
        for (u32 x = 0; x + 1 < pic.width + 1 && x < pic.width; x += 2) {
            const int u = row[2 * x + 1] - 128, v = row[2 * x + 3] - 128;
            for (int k = 0; k < 2 && x + k < pic.width; ++k) {
                const int c = 298 * (row[2 * x + 2 * k] - 16);
                u8* o = out + size_t(x + k) * 3;
                o[0] = clamp((c + 409 * v + 128) >> 8);
                o[1] = clamp((c - 100 * u - 208 * v + 128) >> 8);
                o[2] = clamp((c + 516 * u + 128) >> 8);
            }
        }
    }
}

} // namespace vi

using namespace vi;

// Clears the frame state only; the configured size, the presenter and any waiting screenshot
// requests stay.
extern "C" void VIInit(void)
{
    pendingFb = latchedFb = nullptr;
    pendingFbSet = false;
    pendingBlack = latchedBlack = true;
    latchedChanged = false;
    frameCount = retraceCount = 0;
    paced = false;
    shown = Picture{};
}

extern "C" void VIConfigure(const GXRenderModeObj* rm)
{
    if (!rm) return;
    if (rm->fbWidth == 0 || rm->fbWidth > 720 || rm->xfbHeight == 0 || rm->xfbHeight > 576) {
        std::fprintf(stderr, "VI: VIConfigure: unsupported buffer size %ux%u\n", rm->fbWidth, rm->xfbHeight);
        return;
    }
    // Rounded up to a multiple of 16: 640 stays 640 and 650 becomes 656.
    fbWidth = (rm->fbWidth + 15u) & ~15u;
    xfbHeight = rm->xfbHeight;
    tvMode = rm->viTVmode;
}

extern "C" void VISetNextFrameBuffer(void* frameBuffer)
{
    pendingFb = frameBuffer;
    pendingFbSet = true;
}

extern "C" void VISetBlack(BOOL black) { pendingBlack = black != 0; }

extern "C" void VIFlush(void)
{
    // Only a flush after a new buffer was set counts a frame; the latch happens either way.
    if (pendingFbSet) { ++frameCount; pendingFbSet = false; }
    latchedFb = pendingFb;
    latchedBlack = pendingBlack;
    latchedChanged = true;
}

extern "C" void VIWaitForRetrace(void)
{
    if (!immediateRetrace) {
        // 16683350 ns at 59.94 fields a second and 20000000 ns at 50.
        const s64 period = (s64)std::llround(1e9 / FieldRate());
        const s64 now = HostClockNow();
        // Fields follow each other at the field rate; a wait that falls more than a field
        // behind starts the count again from now.
        if (!paced || now > nextRetrace + period) { nextRetrace = now + period; paced = true; }
        HostClockSleepUntil(nextRetrace);
        // Advancing from the target and not from now keeps the average rate even when a sleep
        // wakes late.
        nextRetrace += period;
    }
    ++retraceCount;
    if (latchedChanged) {
        LatchPicture();
        latchedChanged = false;
    }
    // Presents on every retrace, also when nothing new was latched.
    presenter->Present(shown, wide);
    ServeRequests();
}

extern "C" u32 VIGetTvFormat(void) { return tvFormat; }
extern "C" u32 VIGetDTVStatus(void) { return dtvStatus; }
extern "C" u32 VIGetNextField(void) { return (retraceCount + 1) & 1; }
extern "C" u32 VIGetRetraceCount(void) { return retraceCount; }

// ---- Host seams --------------------------------------------------------------------------------
VIHostPresenter VIHostSetPresenter(VIHostPresenter kind)
{
    if (presenter->Kind() == kind) return kind;     // an open window stays open
    presenter.reset();                              // the old device goes before the new opens
    presenter = OpenPresenter(kind);
    return presenter->Kind();
}

void VIHostSetAspect(bool isWide) { wide = isWide; }
void VIHostSetTvFormat(u32 format) { tvFormat = format; }
void VIHostSetDTVStatus(u32 status) { dtvStatus = status; }
// Changing modes drops the schedule, so real pacing starts again from the next wait.
void VIHostSetVirtualRetrace(bool immediate) { immediateRetrace = immediate; paced = false; }

bool VIHostRequestScreenshot(u32 frame, const char* path)
{
    if (!path || !*path) return false;
#ifndef POMMET_HAVE_PNG
    std::fprintf(stderr, "VI: screenshots need libpng, which this build lacks\n");
    return false;
#else
    requests.push_back(Request{frame, path});
    return true;
#endif
}

u32 VIHostGetFrameCount(void) { return frameCount; }

// The size is reported even when the buffer is too small, so a caller can pass size 0 to learn it
// and then call again.
bool VIHostCapture(u8* rgb, size_t size, u32* width, u32* height)
{
    if (!shown.valid) return false;
    if (width) *width = shown.width;
    if (height) *height = shown.height;
    if (size < size_t(shown.width) * shown.height * 3) return false;
    YuvToRgb(shown, rgb);
    return true;
}

// Replaces the presenter with the null one, restores every setting and drops waiting screenshots,
// then lets VIInit clear the frame state.
void VIHostReset(void)
{
    presenter = OpenNullPresenter();
    wide = false;
    tvFormat = VI_NTSC;
    dtvStatus = 0;
    immediateRetrace = false;
    paced = false;
    requests.clear();
    fbWidth = 640; xfbHeight = 480; tvMode = 0;
    VIInit();
}

// Host.h seams used by the main loop's tests.
BOOL HostVIIsBlack() { return latchedBlack ? 1 : 0; }
u32 HostVIGetRetraceCount() { return retraceCount; }
void HostVIResetForTests() { VIHostReset(); }
