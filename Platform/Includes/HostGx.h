// HostGx.h: host-side seams of the graphics and video stand-ins: presenter choice,
// screenshots, aspect and video settings, frame capture, the call trace and the rasteriser's
// threads and profile. Used by App (from the host options), tests and benchmarks; the engine
// needs only GXHostEfbWindow and GXHostClearDepth. Main thread only.
#pragma once
#include "Types.h"
#include <cstddef>
#include <vector>

// ---- Video presentation ---------------------------------------------------------------------
enum VIHostPresenter { VI_HOST_HEADLESS = 0, VI_HOST_WINDOW = 1 };
// Chooses the presenter; a window that cannot open (no display, no SDL) falls back to
// headless with one line on stderr. Returns the presenter in use. Default: headless.
VIHostPresenter VIHostSetPresenter(VIHostPresenter presenter);
void VIHostSetAspect(bool wide);              // window shows 16:9 when set, else 4:3
void VIHostSetTvFormat(u32 format);           // what VIGetTvFormat answers (default VI_NTSC)
void VIHostSetDTVStatus(u32 status);          // what VIGetDTVStatus answers (default 0)
// immediate: VIWaitForRetrace returns at once (virtual clock, tests); else paced by the clock.
void VIHostSetVirtualRetrace(bool immediate);
// Frames are counted at each VIFlush that follows a VISetNextFrameBuffer (the first such
// flush is frame 1). The picture of frame N, as shown (black while VISetBlack is on), is
// written as an RGB PNG of the video buffer's size (640 x 480, or 640 x 540 in the PAL 50
// mode) at the first retrace after that flush. Returns false when the request cannot be kept.
bool VIHostRequestScreenshot(u32 frame, const char* path);
u32  VIHostGetFrameCount(void);
// The picture now shown, as RGB bytes (width x height x 3); black while blanked. False before
// anything was shown.
bool VIHostCapture(u8* rgb, size_t size, u32* width, u32* height);
// Writes RGB pixels as a PNG (8 bits per channel); false with a message on failure.
bool VIHostWritePng(const char* path, const u8* rgb, u32 width, u32 height);
// Reads a PNG as RGB bytes (any 8-bit colour type); false with a message on failure.
bool VIHostReadPng(const char* path, std::vector<u8>* rgb, u32* width, u32* height);
// Restores the defaults (headless, 4:3, NTSC, no requests) and closes a window; tests call it.
void VIHostReset(void);

// ---- Frame buffer ------------------------------------------------------------------------
// The embedded frame buffer's colour as 0xAARRGGBB words, 1,024 per row (640 used, 528 rows),
// for CPU drawing; finishes queued drawing first, so fetch it again after drawing rather than
// keeping the pointer (writes through an old pointer may land under triangles still queued).
// Alpha is kept only in the RGBA6 format.
u32* GXHostEfbWindow(void);
// Exact colours of an EFB rectangle as RGB bytes (w x h x 3), after pending drawing.
void GXHostCaptureEfb(u32 x, u32 y, u32 w, u32 h, u8* rgb);
u32  GXHostReadEfb(u32 x, u32 y);             // 0xAARRGGBB as stored
u32  GXHostReadDepth(u32 x, u32 y);           // 24-bit depth
void GXHostClearEfb(u32 argb, u32 depth);     // whole frame buffer, after pending drawing
// Depth alone over a rectangle (cut to the frame buffer), in order with the drawing: what a
// texture copy with clear into a throwaway buffer did on the console, without the copy.
void GXHostClearDepth(u32 x, u32 y, u32 w, u32 h, u32 depth);

// ---- Call trace and statistics -------------------------------------------------------------
// When enabled, every state-setting GX call, GXBegin/GXEnd, the display-list and copy calls and
// every executed draw command append one line, such as "GXSetZMode(1, 3, 1)" or
// "draw 0x98 fmt 5 verts 22" (vertex data calls are not traced).
void        GXHostTraceEnable(bool on);
void        GXHostTraceClear(void);
size_t      GXHostTraceSize(void);
const char* GXHostTraceLine(size_t i);
struct GXHostStats {
    u64 vertices, triangles, culled, clipped, pixelsTested, displayLists, copies;
    u64 pixelsShaded;          // pixels that reached the combiner
    u64 primitivesEarly;       // set up by the rasteriser's threads while the frame was recorded
    u64 primitivesDropped;     // ended with other vertex bytes than the formats ask (see GXEnd)
    // Seconds, filled while profiling is on: vertex = fetching and recording primitives (calling
    // thread); setup = transform, lighting, clipping, triangle setup and binning; raster = pixels;
    // copy = frame-buffer copies and clears. The last three run on the rasteriser's threads.
    f64 secVertex, secSetup, secRaster, secCopy;
    // While chunk timing is on (GXHostSetChunkTiming): the processor time of the rasteriser's
    // parallel work (the chunks of its jobs, each timed on the thread that ran it), how long
    // those jobs take when their chunks, at these times, are handed in order to 1, 2, 4 and 8
    // threads as they come free, and the calling thread's processor time inside the jobs. On
    // one thread, with that thread's time outside the jobs, they show how the frame scales
    // whatever else the machine is running.
    f64 secWork, secSpan[4], secJobsCpu;
    f64 secProfiling;          // the calling thread's time reading those clocks (a system call each)
};
void        GXHostGetStats(GXHostStats* out);      // finishes queued drawing first
void        GXHostResetStats(void);
void        GXHostSetProfiling(bool on);
void        GXHostSetChunkTiming(bool on);     // costs two clock readings per chunk
// Threads of the tiled rasteriser: 0 (the default) chooses from the machine (at most 4), 1 draws
// on the calling thread only. Pictures do not depend on it.
void        GXHostSetThreads(u32 threads);
u32         GXHostGetThreads(void);
// Runs of opaque triangles drawn depth first, each pixel shaded once (the default: in the
// tiles where the last run measured covered its pixels about twice or more, and in every
// tile each 16th run to measure again), or each triangle shaded in turn. Pictures do not
// depend on it; tests compare the two. Setting it makes every tile's next run deferred.
void        GXHostSetDeferredRuns(bool on);
// The shading loops fused for the commonest combiner settings (the default), or the general
// steps for every draw. Pictures do not depend on it; tests compare the two.
void        GXHostSetFusedShading(bool on);
// Shortcuts of the tiles (the default): deferred runs' pixels picked in one pass, triangles
// behind the stored depth skipped whole; or the plain steps. Pictures do not depend on it; tests compare the two.
void        GXHostSetTileShortcuts(bool on);
// Vertices transformed and lit eight at a time where the processor has the vector units for
// it (the default), or one at a time. Pictures do not depend on it; tests compare the two.
void        GXHostSetVertexBatches(bool on);
// Tests, on one raster thread: each vertex the vertex stage transforms is handed to tap as its
// clip position, its attributes and its outcode (as a float), in order. Null stops it.
void        GXHostTapVertices(void (*tap)(const float* values, u32 count, void* ctx), void* ctx);
// Shortcuts of texture sampling (the default): a quad's level of detail from the pixels' own
// texture coordinates where they are its corners, and the like; or the plain steps. Pictures
// do not depend on it; tests compare the two.
void        GXHostSetSamplerShortcuts(bool on);
// Per-draw work kept while what it depends on stays the same (the default): a draw command's
// decoded vertex format, a primitive's colour-channel settings; or worked out for every draw.
// Pictures do not depend on it; tests compare the two.
void        GXHostSetDrawShortcuts(bool on);
