// GxCopy.cpp: render-mode records, frame-buffer copies (to the YUV video buffer and to tiled
// textures, with clear), CPU pokes and peeks, and the host's view of the frame buffer.
#include "GxInternal.h"
#include "Vi.h"
#include <cmath>

void GXAbortFrameGeometry();

#define GX_SAMPLES6 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
GXRenderModeObj GXNtsc480IntDf = {0, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXNtsc480Prog = {2, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0, GX_SAMPLES6, {0, 0, 21, 22, 21, 0, 0}};
GXRenderModeObj GXMpal480IntDf = {8, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXPal528IntDf = {4, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXEurgb60Hz480IntDf = {20, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0, GX_SAMPLES6, {8, 8, 10, 12, 10, 8, 8}};

namespace gx {

static inline u32 ReadColor(s32 x, s32 y)
{
    const u32 v = efbColor[size_t(y) * kEfbStride + x];
    return g.pixelFmt == GX_PF_RGBA6_Z24 ? v : (v | 0xFF000000u);
}

static void ClearRect(s32 l, s32 t, s32 w, s32 h)
{
    u32 cv = (u32(g.clearColor[3]) << 24) | (u32(g.clearColor[0]) << 16) | (u32(g.clearColor[1]) << 8) | g.clearColor[2];
    if (g.pixelFmt == GX_PF_RGBA6_Z24) {
        u32 q = 0;
        for (int k = 0; k < 4; ++k) { const u32 c = (cv >> (8 * k)) & 255; q |= (((c >> 2) << 2) | (c >> 6)) << (8 * k); }
        cv = q;
    }
    u32 mask = 0;
    if (g.colorUpdate) mask |= 0x00FFFFFFu;
    if (g.alphaUpdate) mask |= 0xFF000000u;
    for (s32 y = t; y < t + h; ++y) {
        u32* c = efbColor + size_t(y) * kEfbStride;
        u32* z = efbDepth + size_t(y) * kEfbStride;
        for (s32 x = l; x < l + w; ++x) {
            if (mask) c[x] = (c[x] & ~mask) | (cv & mask);
            if (g.zUpdate) z[x] = g.clearZ & 0xFFFFFF;
        }
    }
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

extern "C" void GXCopyDisp(void* dest, GXBool clear)
{
    GX_TRACE("GXCopyDisp(%u)", clear);
    FlushRaster();
    const double t0 = profiling ? Now() : 0;
    ++stats.copies;
    s32 l, t, w, h;
    if (!dest || !ClampRect(g.dispSrc, l, t, w, h)) return;
    const u32 lines = u32(std::floor(f32(g.dispSrc[3]) * g.yScale + 0.5f));
    const u32 stride = ((u32(g.dispDstW) + 15) & ~15u) * 2;
    const s32 wEven = w & ~1;
    s32 wp = 0, wc = 64, wn = 0;
    if (g.copyVF) {
        wp = g.vfilter[0] + g.vfilter[1];
        wc = g.vfilter[2] + g.vfilter[3] + g.vfilter[4];
        wn = g.vfilter[5] + g.vfilter[6];
    }
    u8* out = static_cast<u8*>(dest);
    std::vector<s32> rgb(size_t(w) * 3);
    for (u32 j = 0; j < lines; ++j) {
        s32 sy = s32(f32(j) / g.yScale);
        sy = std::min(sy, h - 1);
        const s32 yp = t + std::max(sy - 1, 0), yc = t + sy, yn = t + std::min(sy + 1, h - 1);
        for (s32 x = 0; x < w; ++x) {
            const u32 p = ReadColor(l + x, yp), c = ReadColor(l + x, yc), n = ReadColor(l + x, yn);
            for (int k = 0; k < 3; ++k) {
                const s32 sh = 16 - 8 * k;
                rgb[size_t(x) * 3 + k] = (s32((p >> sh) & 255) * wp + s32((c >> sh) & 255) * wc + s32((n >> sh) & 255) * wn + 32) >> 6;
            }
        }
        u8* row = out + size_t(j) * stride;
        for (s32 x = 0; x < wEven; x += 2) {
            const s32* a = &rgb[size_t(x) * 3];
            const s32* b = a + 3;
            const s32 r0 = Clamp8(a[0]), g0 = Clamp8(a[1]), b0 = Clamp8(a[2]);
            const s32 r1 = Clamp8(b[0]), g1 = Clamp8(b[1]), b1 = Clamp8(b[2]);
            const s32 y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
            const s32 y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
            const s32 ra = (r0 + r1 + 1) >> 1, ga = (g0 + g1 + 1) >> 1, ba = (b0 + b1 + 1) >> 1;
            const s32 u = ((-38 * ra - 74 * ga + 112 * ba + 128) >> 8) + 128;
            const s32 v = ((112 * ra - 94 * ga - 18 * ba + 128) >> 8) + 128;
            row[2 * x] = Clamp8(y0); row[2 * x + 1] = Clamp8(u);
            row[2 * x + 2] = Clamp8(y1); row[2 * x + 3] = Clamp8(v);
        }
    }
    if (clear) ClearRect(l, t, w, h);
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
    const s32 dw = g.texDstW, dh = g.texDstH;
    const s32 scale = g.texDstMip ? 2 : 1;
    auto texel = [&](s32 x, s32 y) -> u32 {   // ARGB, or depth in the low 24 bits
        u32 acc[4] = {0, 0, 0, 0};
        for (s32 j = 0; j < scale; ++j)
            for (s32 i = 0; i < scale; ++i) {
                const s32 sx = std::min(l + x * scale + i, l + w - 1), sy = std::min(t + y * scale + j, t + h - 1);
                const u32 v = depth ? efbDepth[size_t(sy) * kEfbStride + sx] : ReadColor(sx, sy);
                if (depth) return v;
                for (int k = 0; k < 4; ++k) acc[k] += (v >> (8 * k)) & 255;
            }
        const u32 n = u32(scale * scale);
        return ((acc[3] / n) << 24) | ((acc[2] / n) << 16) | ((acc[1] / n) << 8) | (acc[0] / n);
    };
    u8* out = static_cast<u8*>(dest);
    const u32 bw = (fmt == GX_TF_I8) ? 8 : 4, bh = 4;
    const u32 blockBytes = (fmt == GX_TF_RGBA8 || fmt == GX_TF_Z24X8) ? 64 : 32;
    const s32 bx = s32((u32(dw) + bw - 1) / bw), by = s32((u32(dh) + bh - 1) / bh);
    for (s32 ty = 0; ty < by; ++ty)
        for (s32 tx = 0; tx < bx; ++tx, out += blockBytes) {
            for (u32 yy = 0; yy < bh; ++yy)
                for (u32 xx = 0; xx < bw; ++xx) {
                    const s32 x = tx * s32(bw) + s32(xx), y = ty * s32(bh) + s32(yy);
                    const u32 v = (x < dw && y < dh) ? texel(x, y) : 0;
                    const u32 a = v >> 24, r = (v >> 16) & 255, gg = (v >> 8) & 255, b = v & 255;
                    const u32 i = yy * bw + xx;
                    switch (fmt) {
                    case GX_TF_RGBA8:
                        out[2 * i] = u8(a); out[2 * i + 1] = u8(r); out[32 + 2 * i] = u8(gg); out[32 + 2 * i + 1] = u8(b);
                        break;
                    case GX_TF_Z24X8:
                        out[2 * i] = 0xFF; out[2 * i + 1] = u8(v >> 16); out[32 + 2 * i] = u8(v >> 8); out[32 + 2 * i + 1] = u8(v);
                        break;
                    case GX_TF_Z16:
                        out[2 * i] = u8(v >> 16); out[2 * i + 1] = u8(v >> 8);
                        break;
                    case GX_TF_RGB565: {
                        const u32 p = ((r >> 3) << 11) | ((gg >> 2) << 5) | (b >> 3);
                        out[2 * i] = u8(p >> 8); out[2 * i + 1] = u8(p);
                        break;
                    }
                    case GX_TF_RGB5A3: {
                        const u32 p = a >= 0xE0 ? (0x8000u | ((r >> 3) << 10) | ((gg >> 3) << 5) | (b >> 3))
                                                : (((a >> 5) << 12) | ((r >> 4) << 8) | ((gg >> 4) << 4) | (b >> 4));
                        out[2 * i] = u8(p >> 8); out[2 * i + 1] = u8(p);
                        break;
                    }
                    case GX_TF_IA8:
                        out[2 * i] = u8(a); out[2 * i + 1] = u8((r * 77 + gg * 150 + b * 29 + 128) >> 8);
                        break;
                    default:   // I8
                        out[i] = u8((r * 77 + gg * 150 + b * 29 + 128) >> 8);
                        break;
                    }
                }
        }
    InvalidateTextureRange(dest, TextureLevelSize(fmt, u32(dw), u32(dh)));
    if (clear) ClearRect(l, t, w, h);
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
