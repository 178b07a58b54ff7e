// Vi.h: the video interface calls the engine makes, by the console library's names.
// Platform/Vi shows the video buffer (YUV 4:2:2, bytes Y0 U Y1 V, as GXCopyDisp writes it)
// in an SDL2 window or keeps it (headless) for screenshots and tests. Main thread only.
// Settings made by VISetNextFrameBuffer and VISetBlack take effect at VIFlush and are shown
// from the next retrace on.
#pragma once
#include "Types.h"

typedef struct GXRenderModeObj GXRenderModeObj;

#define VI_NTSC      0
#define VI_PAL       1
#define VI_MPAL      2
#define VI_DEBUG     3
#define VI_DEBUG_PAL 4
#define VI_EURGB60   5

#define VI_INTERLACE   0
#define VI_NON_INTERLACE 1
#define VI_PROGRESSIVE 2
#define VI_TVMODE(fmt, mode) (((fmt) << 2) + (mode))

#define VI_XFBMODE_SF 0
#define VI_XFBMODE_DF 1

#ifdef __cplusplus
extern "C" {
#endif

void VIInit(void);                           // output black until VISetBlack(FALSE) is flushed
void VIConfigure(const GXRenderModeObj* rm);  // video buffer size and field rate
void VIFlush(void);
void VISetNextFrameBuffer(void* frameBuffer);
// Blocks until the next vertical retrace of the configured rate (60 or 50 Hz, host clock);
// returns at once when the host asked for a virtual retrace.
void VIWaitForRetrace(void);
void VISetBlack(BOOL black);
u32  VIGetTvFormat(void);                    // VI_NTSC, VI_PAL, VI_MPAL, VI_EURGB60 (host setting)
u32  VIGetDTVStatus(void);                   // 1 when a progressive-capable cable is connected
u32  VIGetNextField(void);                   // 0 lower, 1 upper field of the next retrace
u32  VIGetRetraceCount(void);

#ifdef __cplusplus
}
#endif
