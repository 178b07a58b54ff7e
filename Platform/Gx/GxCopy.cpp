// GxCopy.cpp: render-mode records, frame-buffer copies (to the YUV video buffer and to tiled
// textures, with clear), CPU pokes and peeks, and the host's view of the frame buffer.
#include "GxRasterInternal.h"
#include "Vi.h"
#include <cmath>
#include <vector>
#include <immintrin.h>

void GXAbortFrameGeometry();

#define GX_SAMPLES6 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
GXRenderModeObj GXNtsc480IntDf = {0, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXNtsc480Prog = {2, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0, GX_SAMPLES6, {0, 0, 21, 22, 21, 0, 0}};
GXRenderModeObj GXMpal480IntDf = {8, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXPal528IntDf = {4, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXEurgb60Hz480IntDf = {20, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};

namespace gx {

// NOTE: the RGB8 format has no alpha: whatever alpha was stored reads as 255 (the stored
// value is what the RGBA6 format then sees, as the shadow pass relies on its clear).
static inline u32 ReadColor(s32 x, s32 y)
{
    const u32 v = efbColor[size_t(y) * kEfbStride + x];
    return g.pixelFmt == GX_PF_RGBA6_Z24 ? v : (v | 0xFF000000u);
}

static bool ClampRect(const u16* r, s32& l, s32& t, s32& w, s32& h)
{
    l = r[0]; t = r[1]; w = r[2]; h = r[3];
    if (l >= kEfbWidth || t >= kEfbHeight) return false;
    w = std::min(w, kEfbWidth - l);
    h = std::min(h, kEfbHeight - t);
    return w > 0 && h > 0;
}

static inline u8 Clamp8(s32 v) { return u8(v < 0 ? 0 : (v > 255 ? 255 : v)); }

} // namespace gx

using namespace gx;

extern "C" void GXAbortFrame(void)
{
    // NOTE: calls execute at once here, so nothing is left in flight to abort; queued
    // rasterisation is finished and a display list being recorded is closed.
    GX_TRACE("GXAbortFrame()");
    FlushRaster();
    GXAbortFrameGeometry();
}

extern "C" void GXAdjustForOverscan(const GXRenderModeObj* rmin, GXRenderModeObj* rmout, u16 hor, u16 ver)
{
    GXRenderModeObj m = *rmin;
    if (hor || ver) {
        m.fbWidth = u16(rmin->fbWidth - 2 * hor);
        m.efbHeight = u16(rmin->efbHeight - (rmin->xfbHeight ? 2u * ver * rmin->efbHeight / rmin->xfbHeight : 2u * ver));
        m.xfbHeight = u16(rmin->xfbHeight - 2 * ver);
        m.viXOrigin = u16(rmin->viXOrigin + hor);
        m.viYOrigin = u16(rmin->viYOrigin + ver);
        m.viWidth = u16(rmin->viWidth - 2 * hor);
        m.viHeight = u16(rmin->viHeight - 2 * ver);
    }
    *rmout = m;
}

extern "C" void GXSetCopyClear(GXColor c, u32 z)
{
    GX_TRACE("GXSetCopyClear(%u, %u, %u, %u, 0x%06X)", c.r, c.g, c.b, c.a, z);
    g.clearColor[0] = c.r; g.clearColor[1] = c.g; g.clearColor[2] = c.b; g.clearColor[3] = c.a;
    g.clearZ = z & 0xFFFFFF;
}

extern "C" void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht)
{
    GX_TRACE("GXSetDispCopySrc(%u, %u, %u, %u)", left, top, wd, ht);
    g.dispSrc[0] = left; g.dispSrc[1] = top; g.dispSrc[2] = wd; g.dispSrc[3] = ht;
}

extern "C" void GXSetDispCopyDst(u16 wd, u16 ht)
{
    GX_TRACE("GXSetDispCopyDst(%u, %u)", wd, ht);
    g.dispDstW = wd; g.dispDstH = ht;
}

extern "C" f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight)
{
    return efbHeight ? f32(xfbHeight) / f32(efbHeight) : 1.0f;
}

extern "C" u32 GXSetDispCopyYScale(f32 yscale)
{
    if (!(yscale > 0.0f) || yscale > 4.0f) { ReportOnce("yscale", "GXSetDispCopyYScale: bad scale %g", yscale); yscale = 1.0f; }
    g.yScale = yscale;
    const u32 lines = u32(std::floor(f32(g.dispSrc[3]) * yscale + 0.5f));
    GX_TRACE("GXSetDispCopyYScale(%g) = %u", yscale, lines);
    return lines;
}

extern "C" void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7])
{
    GX_TRACE("GXSetCopyFilter(%u, %u)", aa, vf);
    (void)samplePattern;
    if (aa) ReportOnce("aa", "GXSetCopyFilter: anti-aliasing is not supported");   // NOTE: no mode of the game uses it
    g.copyAA = aa;
    g.copyVF = vf && vfilter;
    if (vf && vfilter) std::memcpy(g.vfilter, vfilter, 7);
}

extern "C" void GXSetDispCopyGamma(u32 gamma) { GX_TRACE("GXSetDispCopyGamma(%u)", gamma); }

namespace {

struct ClearJob { s32 l, t, w, h; u32 color, mask, z; bool clearZ; };

struct DispJob {
    s32 l, t, w, h;
    u32 lines, stride;
    f32 yScale;
    u32 wp, wc, wn;
    bool rgba6;
    u8* out;
    const ClearJob* clear;    // when set, each chunk also clears what only it reads (see GXCopyDisp)
};

// Rows [y0, y1) of the clear job's rectangle (relative to its top): colour, depth or both.
POMMET_TARGET_CLONES static void ClearRowRange(const ClearJob& c, s32 y0, s32 y1, bool colour, bool depth)
{
    // the job's fields in locals: the stores below could alias it, which would reload them
    // on every pixel and keep the loops from vectorising
    const u32 color = c.color, mask = c.mask, keep = ~c.mask, set = c.color & c.mask, z = c.z;
    const s32 w = c.w, l = c.l;
    colour = colour && mask;
    depth = depth && c.clearZ;
    for (s32 y = c.t + y0; y < c.t + y1; ++y) {
        u32* __restrict col = efbColor + size_t(y) * kEfbStride + l;
        u32* __restrict dep = efbDepth + size_t(y) * kEfbStride + l;
        if (colour && mask == 0xFFFFFFFFu) for (s32 x = 0; x < w; ++x) col[x] = color;
        else if (colour) for (s32 x = 0; x < w; ++x) col[x] = (col[x] & keep) | set;
        if (depth && y + 1 < c.t + y1)   // the next row is a page on: see CopyDispRows
            for (s32 k = 0; k < w; k += 16) __builtin_prefetch(dep + kEfbStride + k, 1, 3);
        if (depth) for (s32 x = 0; x < w; ++x) dep[x] = z;
    }
}

constexpr int kCopyRows = 12;       // 40 chunks for 480 lines: whole shares for 4 or 8 threads

// 16-bit halves (lo, hi) of each 32-bit lane, for _mm256_madd_epi16 and _mm256_mullo_epi16.
static inline s32 Pair16(s32 lo, s32 hi) { return s32(u32(u16(s16(lo))) | (u32(u16(s16(hi))) << 16)); }

// One row: pixels of three rows filtered and converted to Y0 U Y1 V words, eight at a time;
// the same integer steps as the scalar loop below. Channels stay packed in 16-bit halves
// (B and R in one word, G in another): no sum passes 16 bits, so 16-bit multiplies and
// pair multiply-adds give the scalar loop's exact values. Returns the pixels done.
__attribute__((target("avx2")))
static s32 CopyRowAvx2(const u32* rp, const u32* rc, const u32* rn, s32 w, u32 wp, u32 wc, u32 wn, u8* out)
{
    const __m256i m = _mm256_set1_epi32(0x00FF00FF), m8 = _mm256_set1_epi32(255);
    const __m256i kp = _mm256_set1_epi16(s16(wp)), kc = _mm256_set1_epi16(s16(wc)), kn = _mm256_set1_epi16(s16(wn));
    const __m256i round = _mm256_set1_epi32(0x200020), pairRound = _mm256_set1_epi32(0x10001);
    const __m256i yBR = _mm256_set1_epi32(Pair16(25, 66)), yG = _mm256_set1_epi32(129);
    const __m256i uBR = _mm256_set1_epi32(Pair16(112, -38)), uG = _mm256_set1_epi32(Pair16(-74, 0));
    const __m256i vBR = _mm256_set1_epi32(Pair16(-18, 112)), vG = _mm256_set1_epi32(Pair16(-94, 0));
    const __m256i k16 = _mm256_set1_epi32(16), k128 = _mm256_set1_epi32(128);
    // byte gathers: per 128-bit half, Y0 U Y1 V Y2 U Y3 V from Y lanes 0..3 and U, V lanes 0..1
    const __m256i shY = _mm256_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         0, -1, 4, -1, 8, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i shU = _mm256_setr_epi8(-1, 0, -1, -1, -1, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, 0, -1, -1, -1, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i shV = _mm256_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, -1, -1, -1, -1, -1);
    s32 x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i vp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rp + x));
        const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rc + x));
        const __m256i vn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rn + x));
        // vertical filter: (p * wp + c * wc + n * wn + 32) >> 6 per channel
        __m256i rb = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(vp, m), kp),
                                                       _mm256_mullo_epi16(_mm256_and_si256(vc, m), kc)),
                                      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(vn, m), kn), round));
        rb = _mm256_and_si256(_mm256_srli_epi32(rb, 6), m);
        __m256i gg = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(vp, 8), m8), kp),
                                                       _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(vc, 8), m8), kc)),
                                      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(vn, 8), m8), kn), round));
        gg = _mm256_and_si256(_mm256_srli_epi32(gg, 6), m8);
        // Y per pixel
        const __m256i y = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rb, yBR),
            _mm256_madd_epi16(gg, yG)), k128), 8), k16);
        // pair averages (lanes 0..1 of each half hold the two pairs)
        const __m256i rba = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_hadd_epi32(rb, rb), pairRound), 1), m);
        const __m256i ga = _mm256_srli_epi32(_mm256_add_epi32(_mm256_hadd_epi32(gg, gg), pairRound), 1);
        const __m256i ga8 = _mm256_and_si256(ga, m8);
        const __m256i u = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rba, uBR),
            _mm256_madd_epi16(ga8, uG)), k128), 8), k128);
        const __m256i v = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rba, vBR),
            _mm256_madd_epi16(ga8, vG)), k128), 8), k128);
        const __m256i o = _mm256_or_si256(_mm256_shuffle_epi8(y, shY),
                                          _mm256_or_si256(_mm256_shuffle_epi8(u, shU), _mm256_shuffle_epi8(v, shV)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm256_castsi256_si128(_mm256_permute4x64_epi64(o, 0x08)));
    }
    return x;
}

static const bool copyAvx2 = __builtin_cpu_supports("avx2");

void CopyDispRows(int chunk, void* ctx)
{
    const DispJob& j = *static_cast<const DispJob*>(ctx);
    const u32 first = u32(chunk) * kCopyRows, last = std::min(j.lines, first + kCopyRows);
    const bool rowAlone = j.wp == 0 && j.wn == 0;      // no vertical filter: a line reads its row only
    for (u32 line = first; line < last; ++line) {
        s32 sy = s32(f32(line) / j.yScale);
        sy = std::min(sy, j.h - 1);
        const u32* rc = efbColor + size_t(j.t + sy) * kEfbStride + j.l;
        const u32* rp = rowAlone ? rc : efbColor + size_t(j.t + std::max(sy - 1, 0)) * kEfbStride + j.l;
        const u32* rn = rowAlone ? rc : efbColor + size_t(j.t + std::min(sy + 1, j.h - 1)) * kEfbStride + j.l;
        u8* row = j.out + size_t(line) * j.stride;
        // Rows are a page apart, which the hardware's stream prefetch does not cross: ask
        // for the row two lines on (read next but one) while this one is converted.
        {
            const s32 ahead = std::min(sy + (rowAlone ? 2 : 3), j.h - 1);
            const char* pf = reinterpret_cast<const char*>(efbColor + size_t(j.t + ahead) * kEfbStride + j.l);
            for (s32 k = 0; k < j.w * 4; k += 64) __builtin_prefetch(pf + k, 0, 3);
        }
        s32 x = 0;
        if (copyAvx2) x = CopyRowAvx2(rp, rc, rn, j.w, j.wp, j.wc, j.wn, row);
        for (; x + 1 < j.w; x += 2) {
            u32 px[2];
            for (int k = 0; k < 2; ++k) {
                const u32 p = rp[x + k], c = rc[x + k], n = rn[x + k];
                // R and B in one word, G in another: 16-bit lanes hold weight x channel sums
                const u32 rb = ((p & 0xFF00FFu) * j.wp + (c & 0xFF00FFu) * j.wc + (n & 0xFF00FFu) * j.wn + 0x200020u) >> 6;
                const u32 gg = (((p >> 8) & 0xFFu) * j.wp + ((c >> 8) & 0xFFu) * j.wc + ((n >> 8) & 0xFFu) * j.wn + 32u) >> 6;
                px[k] = (rb & 0xFF00FFu) | ((gg & 0xFFu) << 8);
            }
            const s32 r0 = s32((px[0] >> 16) & 255), g0 = s32((px[0] >> 8) & 255), b0 = s32(px[0] & 255);
            const s32 r1 = s32((px[1] >> 16) & 255), g1 = s32((px[1] >> 8) & 255), b1 = s32(px[1] & 255);
            const s32 ra = (r0 + r1 + 1) >> 1, ga = (g0 + g1 + 1) >> 1, ba = (b0 + b1 + 1) >> 1;
            u8* o = row + 2 * x;
            o[0] = u8(((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16);
            o[1] = u8(((-38 * ra - 74 * ga + 112 * ba + 128) >> 8) + 128);
            o[2] = u8(((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16);
            o[3] = u8(((112 * ra - 94 * ga - 18 * ba + 128) >> 8) + 128);
        }
    }
    // one line per row here: rows first+1 .. last-2 are read by this chunk alone (all of them
    // without a vertical filter), so they are cleared while still in the cache; the depth is
    // not read at all
    if (j.clear) {
        if (rowAlone) {
            ClearRowRange(*j.clear, s32(first), s32(last), true, true);
            return;
        }
        ClearRowRange(*j.clear, s32(first) + 1, s32(last) - 1, true, false);
        ClearRowRange(*j.clear, s32(first), s32(last), false, true);
    }
}

void ClearRows(int chunk, void* ctx)
{
    const ClearJob& c = *static_cast<const ClearJob*>(ctx);
    ClearRowRange(c, chunk * kCopyRows, std::min(c.h, (chunk + 1) * kCopyRows), true, true);
}

// After a copy that clears as it goes: the colour of the first and last row of a chunk, which
// the chunks beside it read.
void ClearSharedRows(int chunk, void* ctx)
{
    const ClearJob& c = *static_cast<const ClearJob*>(ctx);
    const s32 first = chunk * kCopyRows, last = std::min(c.h, first + kCopyRows);
    ClearRowRange(c, first, first + 1, true, false);
    if (last - 1 > first) ClearRowRange(c, last - 1, last, true, false);
}

} // namespace

namespace gx {
static ClearJob MakeClearJob(s32 l, s32 t, s32 w, s32 h)
{
    u32 cv = (u32(g.clearColor[3]) << 24) | (u32(g.clearColor[0]) << 16) | (u32(g.clearColor[1]) << 8) | g.clearColor[2];
    if (g.pixelFmt == GX_PF_RGBA6_Z24) {
        u32 q = 0;
        for (int k = 0; k < 4; ++k) { const u32 c = (cv >> (8 * k)) & 255; q |= (((c >> 2) << 2) | (c >> 6)) << (8 * k); }
        cv = q;
    }
    return ClearJob{l, t, w, h, cv, (g.colorUpdate ? 0x00FFFFFFu : 0u) | (g.alphaUpdate ? 0xFF000000u : 0u),
                    g.clearZ & 0xFFFFFF, g.zUpdate != 0};
}

void ClearRectParallel(s32 l, s32 t, s32 w, s32 h, Next next)
{
    ClearJob job = MakeClearJob(l, t, w, h);
    RunParallel((h + kCopyRows - 1) / kCopyRows, ClearRows, &job, next);
}
} // namespace gx

void GXHostClearDepth(u32 x, u32 y, u32 w, u32 h, u32 depth)
{
    GX_TRACE("GXHostClearDepth(%u, %u, %u, %u, 0x%06X)", x, y, w, h, depth & 0xFFFFFF);
    if (x >= u32(kEfbWidth) || y >= u32(kEfbHeight) || w == 0 || h == 0) return;
    FlushRaster();   // after the drawing recorded so far, before what follows
    const double t0 = profiling ? Now() : 0;
    const s32 l = s32(x), t = s32(y);
    const s32 cw = s32(std::min<u32>(w, u32(kEfbWidth) - x)), ch = s32(std::min<u32>(h, u32(kEfbHeight) - y));
    ClearJob job{l, t, cw, ch, 0u, 0u, depth & 0xFFFFFF, true};
    RunParallel((ch + kCopyRows - 1) / kCopyRows, ClearRows, &job, Next::Nothing);
    if (profiling) stats.secCopy += Now() - t0;
}

extern "C" void GXCopyDisp(void* dest, GXBool clear)
{
    GX_TRACE("GXCopyDisp(%u)", clear);
    FlushRaster(true);
    EnsureEfb();
    const double t0 = profiling ? Now() : 0;
    ++stats.copies;
    s32 l, t, w, h;
    if (!dest || !ClampRect(g.dispSrc, l, t, w, h)) return;
    DispJob job;
    job.l = l; job.t = t; job.w = w; job.h = h;
    job.lines = u32(std::floor(f32(g.dispSrc[3]) * g.yScale + 0.5f));
    job.stride = ((u32(g.dispDstW) + 15) & ~15u) * 2;
    job.yScale = g.yScale;
    job.wp = 0; job.wc = 64; job.wn = 0;
    if (g.copyVF) {
        job.wp = g.vfilter[0] + g.vfilter[1];
        job.wc = g.vfilter[2] + g.vfilter[3] + g.vfilter[4];
        job.wn = g.vfilter[5] + g.vfilter[6];
        if (job.wp + job.wc + job.wn != 64) { ReportOnce("vfilter", "GXSetCopyFilter: vertical filter does not sum to 64"); job.wp = job.wn = 0; job.wc = 64; }
    }
    job.rgba6 = g.pixelFmt == GX_PF_RGBA6_Z24;
    job.out = static_cast<u8*>(dest);
    job.clear = nullptr;
    // At scale 1 each line reads its row and, with a vertical filter, the two beside it: the
    // chunks clear as they go and the rows two chunks share are cleared after. Otherwise the
    // clear follows the copy.
    const bool fused = clear && job.yScale == 1.0f && job.lines == u32(h);
    ClearJob cj = MakeClearJob(l, t, w, h);
    if (fused) job.clear = &cj;
    const int chunks = int((job.lines + kCopyRows - 1) / kCopyRows);
    const bool shared = fused && (job.wp != 0 || job.wn != 0), clearAfter = clear && !fused;
    RunParallel(chunks, CopyDispRows, &job, shared || clearAfter ? Next::Job : Next::Frame);
    if (shared) {
        // by the threads that copied those rows, which have them in their caches
        RunParallel(chunks, ClearSharedRows, &cj, Next::Frame);
    } else if (clearAfter) {
        ClearRectParallel(l, t, w, h, Next::Frame);
    }
    if (profiling) stats.secCopy += Now() - t0;
}

extern "C" void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht)
{
    GX_TRACE("GXSetTexCopySrc(%u, %u, %u, %u)", left, top, wd, ht);
    g.texSrc[0] = left; g.texSrc[1] = top; g.texSrc[2] = wd; g.texSrc[3] = ht;
}

extern "C" void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt format, GXBool mipmap)
{
    GX_TRACE("GXSetTexCopyDst(%u, %u, 0x%X, %u)", wd, ht, format, mipmap);
    g.texDstW = wd; g.texDstH = ht; g.texDstFmt = format; g.texDstMip = mipmap;
}

namespace {

// Texels x in [0, n) of destination row y (ARGB, or depth in the low 24 bits; 0 past the
// destination width), each the average of Scale x Scale frame-buffer pixels clamped to the
// source rectangle (depth: the first of them).
template <int Scale>
void CopyTexRow(u32* row, size_t n, s32 dw, s32 y, s32 l, s32 t, s32 w, s32 h, bool depth)
{
    const bool rgba6 = g.pixelFmt == GX_PF_RGBA6_Z24;
    const u32* src[Scale];
    for (int j = 0; j < Scale; ++j) {
        const s32 sy = std::min(t + y * Scale + j, t + h - 1);
        src[j] = (depth ? efbDepth : efbColor) + size_t(sy) * kEfbStride;
    }
    const s32 last = l + w - 1;
    const s32 end = std::min<s32>(dw, s32(n));
    for (s32 x = 0; x < end; ++x) {
        if (depth) { row[x] = src[0][std::min(l + x * Scale, last)]; continue; }
        if (Scale == 1) {
            const u32 v = src[0][std::min(l + x, last)];
            row[x] = rgba6 ? v : (v | 0xFF000000u);
            continue;
        }
        u32 acc[4] = {0, 0, 0, 0};
        for (int j = 0; j < Scale; ++j)
            for (int i = 0; i < Scale; ++i) {
                u32 v = src[j][std::min(l + x * Scale + i, last)];
                if (!rgba6) v |= 0xFF000000u;
                for (int k = 0; k < 4; ++k) acc[k] += (v >> (8 * k)) & 255;
            }
        const u32 q = u32(Scale * Scale);
        row[x] = ((acc[3] / q) << 24) | ((acc[2] / q) << 16) | ((acc[1] / q) << 8) | (acc[0] / q);
    }
    for (size_t x = size_t(std::max(end, 0)); x < n; ++x) row[x] = 0;
}

// One row of blocks of format Fmt from its bh = 4 rows of texels.
template <u32 Fmt>
void EncodeBlockRow(const u32* rows, size_t rowLen, s32 bx, u32 bw, u8* out)
{
    constexpr u32 bh = 4;
    constexpr u32 blockBytes = (Fmt == GX_TF_RGBA8 || Fmt == GX_TF_Z24X8) ? 64 : 32;
    for (s32 tx = 0; tx < bx; ++tx, out += blockBytes)
        for (u32 yy = 0; yy < bh; ++yy)
            for (u32 xx = 0; xx < bw; ++xx) {
                const u32 v = rows[yy * rowLen + size_t(tx) * bw + xx];
                const u32 a = v >> 24, r = (v >> 16) & 255, gg = (v >> 8) & 255, b = v & 255;
                const u32 i = yy * bw + xx;
                if (Fmt == GX_TF_RGBA8) {
                    out[2 * i] = u8(a); out[2 * i + 1] = u8(r); out[32 + 2 * i] = u8(gg); out[32 + 2 * i + 1] = u8(b);
                } else if (Fmt == GX_TF_Z24X8) {
                    out[2 * i] = 0xFF; out[2 * i + 1] = u8(v >> 16); out[32 + 2 * i] = u8(v >> 8); out[32 + 2 * i + 1] = u8(v);
                } else if (Fmt == GX_TF_Z16) {
                    out[2 * i] = u8(v >> 16); out[2 * i + 1] = u8(v >> 8);
                } else if (Fmt == GX_TF_RGB565) {
                    const u32 p = ((r >> 3) << 11) | ((gg >> 2) << 5) | (b >> 3);
                    out[2 * i] = u8(p >> 8); out[2 * i + 1] = u8(p);
                } else if (Fmt == GX_TF_RGB5A3) {
                    const u32 p = a >= 0xE0 ? (0x8000u | ((r >> 3) << 10) | ((gg >> 3) << 5) | (b >> 3))
                                            : (((a >> 5) << 12) | ((r >> 4) << 8) | ((gg >> 4) << 4) | (b >> 4));
                    out[2 * i] = u8(p >> 8); out[2 * i + 1] = u8(p);
                } else if (Fmt == GX_TF_IA8) {
                    out[2 * i] = u8(a); out[2 * i + 1] = u8((r * 77 + gg * 150 + b * 29 + 128) >> 8);
                } else {   // I8
                    out[i] = u8((r * 77 + gg * 150 + b * 29 + 128) >> 8);
                }
            }
}

const bool hasSsse3 = __builtin_cpu_supports("ssse3");

// RGBA8 and Z24X8 at full size, the common copies: per 4 x 4 block, each row of four pixels
// split by one byte shuffle into its A R pairs (first 32 bytes of the block) and G B pairs
// (last 32); the same bytes as EncodeBlockRow. A depth word with its top byte set to 0xFF
// reads as Z24X8's 0xFF, Z2 | Z1, Z0. Texels past the destination are pad (Z24X8 keeps its 0xFF).
__attribute__((target("ssse3"))) void CopyTexSplit(u8* out, const u32* src, u32 top, u32 pad, s32 dw, s32 dh, s32 l, s32 t,
                                                    s32 w, s32 h)
{
    const __m128i topv = _mm_set1_epi32(s32(top));
    const __m128i split = _mm_setr_epi8(3, 2, 7, 6, 11, 10, 15, 14, 1, 0, 5, 4, 9, 8, 13, 12);
    const s32 bx = (dw + 3) / 4, by = (dh + 3) / 4, last = l + w - 1;
    for (s32 ty = 0; ty < by; ++ty)
        for (s32 tx = 0; tx < bx; ++tx, out += 64)
            for (s32 yy = 0; yy < 4; ++yy) {
                const s32 y = ty * 4 + yy;
                __m128i px;
                if (y >= dh) px = _mm_set1_epi32(s32(pad));
                else {
                    const u32* row = src + size_t(std::min(t + y, t + h - 1)) * kEfbStride;
                    const s32 x0 = tx * 4;
                    if (x0 + 3 < dw && l + x0 + 3 <= last) {
                        px = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + l + x0)), topv);
                    } else {
                        alignas(16) u32 v[4];
                        for (s32 k = 0; k < 4; ++k) v[k] = x0 + k < dw ? (row[std::min(l + x0 + k, last)] | top) : pad;
                        px = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
                    }
                }
                const __m128i o = _mm_shuffle_epi8(px, split);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * yy), o);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 32 + 8 * yy), _mm_unpackhi_epi64(o, o));
            }
}

} // namespace

extern "C" void GXCopyTex(void* dest, GXBool clear)
{
    GX_TRACE("GXCopyTex(%u)", clear);
    FlushRaster();
    const double t0 = profiling ? Now() : 0;
    ++stats.copies;
    s32 l, t, w, h;
    if (!dest || !ClampRect(g.texSrc, l, t, w, h)) return;
    const u32 fmt = g.texDstFmt;
    const bool depth = fmt == GX_TF_Z24X8 || fmt == GX_TF_Z16 || fmt == GX_TF_Z8;
    if (fmt != GX_TF_RGBA8 && fmt != GX_TF_RGB565 && fmt != GX_TF_RGB5A3 && fmt != GX_TF_I8 &&
        fmt != GX_TF_IA8 && fmt != GX_TF_Z24X8 && fmt != GX_TF_Z16) {
        ReportOnce("copyfmt", "GXCopyTex: format 0x%X not supported", fmt);
        return;
    }
    // NOTE: the vertical (deflicker) filter is applied to display copies only; texture copies
    // are exact, which frame-buffer backups and shadows need.
    const s32 dw = g.texDstW, dh = g.texDstH;
    const bool half = g.texDstMip != 0;
    u8* out = static_cast<u8*>(dest);
    if ((fmt == GX_TF_RGBA8 || fmt == GX_TF_Z24X8) && !half && hasSsse3) {
        if (depth) CopyTexSplit(out, efbDepth, 0xFF000000u, 0xFF000000u, dw, dh, l, t, w, h);
        else CopyTexSplit(out, efbColor, g.pixelFmt == GX_PF_RGBA6_Z24 ? 0u : 0xFF000000u, 0u, dw, dh, l, t, w, h);
        InvalidateTextureRange(dest, TextureLevelSize(fmt, u32(dw), u32(dh)));
        if (clear) ClearRectParallel(l, t, w, h, Next::Nothing);
        if (profiling) stats.secCopy += Now() - t0;
        return;
    }
    const u32 bw = (fmt == GX_TF_I8) ? 8 : 4, bh = 4;
    const u32 blockBytes = (fmt == GX_TF_RGBA8 || fmt == GX_TF_Z24X8) ? 64 : 32;
    const s32 bx = s32((u32(dw) + bw - 1) / bw), by = s32((u32(dh) + bh - 1) / bh);
    // one row of blocks at a time: its texels read row by row from the frame buffer, then
    // encoded block by block
    std::vector<u32> rows(size_t(bh) * size_t(bx) * bw);
    const size_t rowLen = size_t(bx) * bw;
    for (s32 ty = 0; ty < by; ++ty) {
        for (u32 yy = 0; yy < bh; ++yy) {
            const s32 y = ty * s32(bh) + s32(yy);
            u32* row = rows.data() + yy * rowLen;
            if (y >= dh) { std::fill_n(row, rowLen, 0u); continue; }
            if (half) CopyTexRow<2>(row, rowLen, dw, y, l, t, w, h, depth);
            else CopyTexRow<1>(row, rowLen, dw, y, l, t, w, h, depth);
        }
        switch (fmt) {
        case GX_TF_RGBA8: EncodeBlockRow<GX_TF_RGBA8>(rows.data(), rowLen, bx, bw, out); break;
        case GX_TF_Z24X8: EncodeBlockRow<GX_TF_Z24X8>(rows.data(), rowLen, bx, bw, out); break;
        case GX_TF_Z16: EncodeBlockRow<GX_TF_Z16>(rows.data(), rowLen, bx, bw, out); break;
        case GX_TF_RGB565: EncodeBlockRow<GX_TF_RGB565>(rows.data(), rowLen, bx, bw, out); break;
        case GX_TF_RGB5A3: EncodeBlockRow<GX_TF_RGB5A3>(rows.data(), rowLen, bx, bw, out); break;
        case GX_TF_IA8: EncodeBlockRow<GX_TF_IA8>(rows.data(), rowLen, bx, bw, out); break;
        default: EncodeBlockRow<GX_TF_I8>(rows.data(), rowLen, bx, bw, out); break;
        }
        out += size_t(bx) * blockBytes;
    }
    InvalidateTextureRange(dest, TextureLevelSize(fmt, u32(dw), u32(dh)));
    if (clear) ClearRectParallel(l, t, w, h, Next::Nothing);
    if (profiling) stats.secCopy += Now() - t0;
}

extern "C" void GXPokeARGB(u16 x, u16 y, u32 color)
{
    if (x >= kEfbWidth || y >= kEfbHeight) return;
    FlushRaster();
    EnsureEfb();
    efbColor[size_t(y) * kEfbStride + x] = color;
}

extern "C" void GXPeekARGB(u16 x, u16 y, u32* color)
{
    if (x >= kEfbWidth || y >= kEfbHeight) { *color = 0; return; }
    FlushRaster();
    EnsureEfb();
    *color = ReadColor(x, y);
}

extern "C" void GXPokeZ(u16 x, u16 y, u32 z)
{
    if (x >= kEfbWidth || y >= kEfbHeight) return;
    FlushRaster();
    EnsureEfb();
    efbDepth[size_t(y) * kEfbStride + x] = z & 0xFFFFFF;
}

extern "C" void GXPeekZ(u16 x, u16 y, u32* z)
{
    if (x >= kEfbWidth || y >= kEfbHeight) { *z = 0; return; }
    FlushRaster();
    EnsureEfb();
    *z = efbDepth[size_t(y) * kEfbStride + x];
}

u32* GXHostEfbWindow(void)
{
    FlushRaster();
    EnsureEfb();
    return efbColor;
}

void GXHostCaptureEfb(u32 x, u32 y, u32 w, u32 h, u8* rgb)
{
    FlushRaster();
    EnsureEfb();
    for (u32 j = 0; j < h; ++j)
        for (u32 i = 0; i < w; ++i) {
            const u32 px = x + i, py = y + j;
            const u32 v = (px < u32(kEfbWidth) && py < u32(kEfbHeight)) ? efbColor[size_t(py) * kEfbStride + px] : 0;
            u8* o = rgb + (size_t(j) * w + i) * 3;
            o[0] = u8(v >> 16); o[1] = u8(v >> 8); o[2] = u8(v);
        }
}

u32 GXHostReadEfb(u32 x, u32 y)
{
    FlushRaster();
    EnsureEfb();
    return (x < u32(kEfbWidth) && y < u32(kEfbHeight)) ? efbColor[size_t(y) * kEfbStride + x] : 0;
}

u32 GXHostReadDepth(u32 x, u32 y)
{
    FlushRaster();
    EnsureEfb();
    return (x < u32(kEfbWidth) && y < u32(kEfbHeight)) ? efbDepth[size_t(y) * kEfbStride + x] : 0;
}

void GXHostClearEfb(u32 argb, u32 depth)
{
    FlushRaster();
    EnsureEfb();
    for (size_t i = 0; i < size_t(kEfbStride) * kEfbHeight; ++i) { efbColor[i] = argb; efbDepth[i] = depth & 0xFFFFFF; }
}
