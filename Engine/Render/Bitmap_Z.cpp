// Bitmaps: loading, pixel memory, colour conversion, the software drawing on 16-bit bitmaps
// and the TGA writer.
#include "Render/Bitmap_Z.h"
#include "Render/Renderer_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/TextureManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include <cmath>
#include <cstring>

namespace {

// Source name given to console messages and to load-failure reports from this file.
const char* const WHO = "Bitmap";

// 255 x component, truncated. NOTE: held in [0, 255] so that a component outside [0, 1]
// cannot overflow the byte.
u32 Byte255(f32 c)
{
    // Example: c = 0.5 gives 127.5, truncated to 127; a NaN component fails the first test and
    // gives 0.
    const f32 v = 255.0f * c;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return u32(v);
}

// v >> s for any shift (0 once everything is shifted out).
s64 Shr(s64 v, int s) { return s >= 63 ? 0 : v >> s; }

// The four formats stored as two bytes per pixel; the software drawing and point reading accept
// only these.
bool Is16Bit(u8 format)
{
    return format == BM_FORMAT_A1RGB5 || format == BM_FORMAT_RGB565 || format == BM_FORMAT_ARGB4 ||
           format == BM_FORMAT_RGB5A1;
}

// A float coordinate as an int when it is one (false for NaN and values out of range).
bool ToInt(f32 v, s32& out)
{
    // Both bounds are exclusive and NaN fails every comparison, so the cast below is always in
    // range; it truncates toward zero, so -0.7 gives 0.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return false;
    out = s32(v);
    return true;
}

// 16-bit pixels lie in memory as the processor reads them: big-endian.
u16 Get16(const u8* pixels, s64 index) { return u16((pixels[index * 2] << 8) | pixels[index * 2 + 1]); }

// High byte first, the same order Get16 reads; index counts pixels, so the byte offset is index *
// 2.
void Put16(u8* pixels, s64 index, u16 v)
{
    pixels[index * 2] = u8(v >> 8);
    pixels[index * 2 + 1] = u8(v);
}

// Palette entry i as R, G, B, A by the palette format (16-bit entries big-endian in the
// first half of the memory).
void PaletteEntry(const u8* palette, u8 paletteFormat, s32 i, u32& r, u32& g, u32& b, u32& a)
{
    // Four bytes per entry in R, G, B, A order, entry i starting at byte 4 * i.
    if (paletteFormat == BM_PALETTE_RGBA8) {
        r = palette[4 * i];
        g = palette[4 * i + 1];
        b = palette[4 * i + 2];
        a = palette[4 * i + 3];
        return;
    }
    // Every other palette format reads two bytes per entry at byte 2 * i, high byte first.
    const u32 v = (u32(palette[2 * i]) << 8) | palette[2 * i + 1];
    if (paletteFormat == BM_PALETTE_RGB565) {
        // Channels are widened by multiplying only, so 0xFFFF gives r = 248, g = 252, b = 248 and
        // a full channel never reaches 255.
        r = (v >> 11) * 8;
        g = ((v >> 5) & 63) * 4;
        b = (v & 31) * 8;
        a = 255;
        return;
    }
    // Any palette format other than the two above lands here: a 3-bit alpha in bits 12-14 (bit 15
    // unused) and 4 bits per colour, so alpha 7 gives 224 and colour 15 gives 240.
    a = ((v >> 12) & 7) * 32;
    r = ((v >> 8) & 15) * 16;
    g = ((v >> 4) & 15) * 16;
    b = (v & 15) * 16;
}

u8* AllocPixels(u32 bytes, const char* tag)
{
    // A request for zero bytes still gets a 32-byte block, so a zero-size bitmap has a non-null
    // pointer; the block is 32-byte aligned and zeroed only when allocation succeeded.
    u8* p = (u8*)AllocAlignL_Z(bytes ? bytes : 32, 32, tag);
    if (p) std::memset(p, 0, bytes ? bytes : 32);
    return p;
}

// Rounds up to a multiple of 32: 100 gives 128, 64 stays 64.
u32 RoundUp32(u64 v) { return u32((v + 31) & ~u64(31)); }

} // namespace

// ---------------------------------------------------------------- construction

Bitmap_Z::Bitmap_Z() { Init(); }

// Init runs first so InitBmap sees no texture and null pointers and has nothing to release.
Bitmap_Z::Bitmap_Z(long w, long h, unsigned char format)
{
    Init();
    InitBmap(w, h, format, 0);
}

Bitmap_Z::~Bitmap_Z()
{
    // The texture entry goes before the pixels it was made from; Init then leaves the object with
    // no dangling pointers.
    ReleaseTexture();
    FreeMemory();
    Init();
}

// NOTE: without a renderer (or with one that keeps no cache) the cache is told directly, so
// no entry keeps an owner whose pixels are gone.
void Bitmap_Z::ReleaseTexture()
{
    // -1 means no texture; when present, the renderer and the texture manager are each told.
    if (m_TextureId == -1) return;
    if (gData.m_pRenderer) gData.m_pRenderer->FreeTexture(m_TextureId);
    if (m_TextureId != -1 && gData.m_pTextureManager) gData.m_pTextureManager->RemoveTexture(u32(m_TextureId));
    m_TextureId = -1;
}

// Only resets fields and frees nothing, so it is called on a new object or after ReleaseTexture
// and FreeMemory, as the destructor does.
void Bitmap_Z::Init()
{
    m_TextureId = -1;
    m_Width = 0;
    m_Height = 0;
    m_DataSize = 0;
    m_pPixels = nullptr;
    m_pPalette = nullptr;
    m_Format = 0;
    m_WhiteMark = 0;
    m_PaletteFormat = BM_PALETTE_RGBA8;
    m_AlphaMode = BM_ALPHA_OPAQUE;
    m_MipCount = 0;
    m_BitmapFlags = BM_FLAG_LINEAR;
    m_nPixelBytes = 0;
}

// Size, format and mip fields stay as they were; only the memory pointers and the allocated byte
// count are cleared.
void Bitmap_Z::FreeMemory()
{
    if (m_pPixels) Free_Z(m_pPixels);
    if (m_pPalette) Free_Z(m_pPalette);
    m_pPixels = nullptr;
    m_pPalette = nullptr;
    m_nPixelBytes = 0;
}

// ---------------------------------------------------------------- sizes

void Bitmap_Z::ComputeSize(u8 format, s32 w, s32 h, u8 mipCount, u8 flags, long& pixelBytes, long& paletteEntries)
{
    // The product is taken in 64 bits; formats not listed keep one byte per pixel and no palette.
    // Example: 64 x 64 C4 gives 2048 bytes and 16 entries, each entry later taking 4 bytes.
    const s64 wh = s64(w) * s64(h);
    pixelBytes = long(wh);
    paletteEntries = 0;
    switch (format) {
    case BM_FORMAT_C4: pixelBytes = long(wh / 2); paletteEntries = 16; break;
    case BM_FORMAT_C8: pixelBytes = long(wh); paletteEntries = 256; break;
    case BM_FORMAT_A1RGB5: case BM_FORMAT_RGB565: case BM_FORMAT_ARGB4: case BM_FORMAT_RGB5A1:
        pixelBytes = long(wh * 2);
        break;
    case BM_FORMAT_ARGB8: pixelBytes = long(wh * 4); break;
    case BM_FORMAT_BGR8: pixelBytes = long(wh * 3); break;
    case BM_FORMAT_CMPR:
        // Without mipmaps the compressed format is half a byte per pixel.
        if (!(flags & BM_FLAG_MIPMAP)) {
            pixelBytes = long(wh / 2);
            break;
        }
        pixelBytes = 0;
        // Sums levels mipCount down to 0; a level is (w >> l) by (h >> (l + 1)), each at least 1,
        // rounded up to 32. Example: 8 x 8 with mipCount 1: level 1 is 4 x 2 = 8, rounded to 32;
        // level 0 is 8 x 4 = 32; total 64.
        for (int l = mipCount; l >= 0; --l) {
            const s64 lw = Shr(w, l) > 1 ? Shr(w, l) : 1, lh = Shr(h, l + 1) > 1 ? Shr(h, l + 1) : 1;
            pixelBytes += long((lw * lh + 31) & ~s64(31));
        }
        break;
    default: break;
    }
}

// Works from the current fields, so callers set width, height, format, mips and flags before
// asking.
void Bitmap_Z::GetBitmapSize(long& pixelBytes, long& paletteEntries) const
{
    ComputeSize(m_Format, m_Width, m_Height, m_MipCount, m_BitmapFlags, pixelBytes, paletteEntries);
}

// ---------------------------------------------------------------- loading

void Bitmap_Z::Load(void** ppData)
{
    // Stream order after the base object: width, height, mip count, stored data size, format,
    // palette format, alpha mode, flags, then the pixel bytes and palette.
    BaseObject_Z::Load(ppData);
    s32 w = 0, h = 0;
    u8 mip = 0, format = 0, paletteFormat = 0, alphaMode = 0, flags = 0;
    u32 dataSize = 0;
    Sys_Z::Read(ppData, w);
    Sys_Z::Read(ppData, h);
    Sys_Z::Read(ppData, mip);
    Sys_Z::Read(ppData, dataSize);
    Sys_Z::Read(ppData, format);
    Sys_Z::Read(ppData, paletteFormat);
    Sys_Z::Read(ppData, alphaMode);
    Sys_Z::Read(ppData, flags);
    // A read past the data is caught here before any read value is used.
    if (SceneLoadFailed_Z()) return;
    // A size out of range stops the load before anything is released, so the bitmap keeps its
    // previous pixels and texture.
    if (w < 1 || w > MAX_SIDE || h < 1 || h > MAX_SIDE) {
        SceneLoadFail_Z(ppData, WHO, "size out of range");
        return;
    }
    ReleaseTexture();
    if (m_pPixels || m_pPalette) FreeMemory();
    m_Width = w;
    m_Height = h;
    m_MipCount = mip;
    m_DataSize = dataSize;
    m_Format = format;
    m_PaletteFormat = paletteFormat;
    m_AlphaMode = alphaMode;
    m_BitmapFlags = flags;

    long computed = 0, entries = 0;
    GetBitmapSize(computed, entries);
    // A stored size of 0 means the size computed from the format. Example: 0 for a 64 x 64 C8
    // gives 4096 bytes, plus 1024 palette bytes checked below.
    const u64 stored = dataSize ? u64(dataSize) : u64(computed);
    if (!SceneLoadCheckCount_Z(ppData, stored + u64(entries) * 4, 1, WHO, "pixel data")) return;
    // NOTE: the memory holds at least what the format needs, whatever the stored size, so
    // drawing into the bitmap stays inside it.
    m_nPixelBytes = RoundUp32(stored > u64(computed) ? stored : u64(computed));
    m_pPixels = AllocPixels(m_nPixelBytes, "Bitmap pixels");
    if (entries) m_pPalette = AllocPixels(u32(entries * 4), "Bitmap palette");
    if (!m_pPixels || (entries && !m_pPalette)) {
        if (gData.m_pConsole) gData.m_pConsole->Message("%s : no memory for %u bytes of pixels", WHO, m_nPixelBytes);
        FreeMemory();
        // The pixel and palette bytes are skipped so the stream stays at the next object; the
        // bitmap keeps its new fields but has no memory.
        Sys_Z::Skip(ppData, u32(stored + u64(entries) * 4));
        return;
    }
    // The stored count is read even when smaller than the allocation; the remaining bytes stay
    // zero from AllocPixels.
    Sys_Z::ReadBytes(ppData, m_pPixels, u32(stored));
    if (entries) Sys_Z::ReadBytes(ppData, m_pPalette, u32(entries * 4));
}

// NOTE: the console flushed the pixel and palette memory from the data cache here; the host
// processor reads the same memory.
void Bitmap_Z::EndLoad() {}

// Mips are set to 0 but flags and palette format keep their values; paletted formats also get a
// zeroed palette of entries * 4 bytes (64 for C4, 1024 for C8).
bool Bitmap_Z::InitBmap(long w, long h, unsigned char format, unsigned char alphaMode)
{
    if (w < 1 || w > MAX_SIDE || h < 1 || h > MAX_SIDE) {
        if (gData.m_pConsole) gData.m_pConsole->Message("%s : %ld x %ld refused", WHO, w, h);
        return false;
    }
    // NOTE: a bitmap that still had a texture entry gives it back first, so the cache never
    // keeps an entry for pixels that are gone.
    ReleaseTexture();
    FreeMemory();
    m_Width = s32(w);
    m_Height = s32(h);
    m_Format = format;
    m_AlphaMode = alphaMode;
    m_MipCount = 0;
    long bytes = 0, entries = 0;
    GetBitmapSize(bytes, entries);
    if (format == BM_FORMAT_C4 || format == BM_FORMAT_C8) m_pPalette = AllocPixels(u32(entries * 4), "Bitmap palette");
    m_nPixelBytes = RoundUp32(u64(bytes));
    m_pPixels = AllocPixels(m_nPixelBytes, "Bitmap pixels");
    if (!m_pPixels || ((format == BM_FORMAT_C4 || format == BM_FORMAT_C8) && !m_pPalette)) {
        if (gData.m_pConsole) gData.m_pConsole->Message("%s : no memory for %ld x %ld", WHO, w, h);
        FreeMemory();
        return false;
    }
    // Clears to transparent black; for a paletted bitmap GetColor picks the nearest entry, which
    // is entry 0 on the zeroed palette.
    Clear(Color(0.0f, 0.0f, 0.0f, 0.0f));
    return true;
}

void Bitmap_Z::InitWhiteBmap()
{
    // 64 x 64 C4 is 2048 pixel bytes, all set to index 0; the first 16 palette bytes are 0xFF,
    // which under the RGBA8 palette format makes entries 0 to 3 opaque white. On failure the
    // bitmap is left as InitBmap left it.
    if (!InitBmap(64, 64, BM_FORMAT_C4, 0)) return;
    std::memset(m_pPixels, 0, 2048);
    std::memset(m_pPalette, 0xFF, 16);
    m_WhiteMark = 1;
    m_AlphaMode = BM_ALPHA_OPAQUE;
    m_BitmapFlags |= BM_FLAG_WHITE;
}

// ---------------------------------------------------------------- colours

u8 Bitmap_Z::GetBestPalEntry(u8 r, u8 g, u8 b, u8 a) const
{
    // Returns 255 when the format has no palette or no palette memory exists.
    const s32 n = m_Format == BM_FORMAT_C4 ? 16 : m_Format == BM_FORMAT_C8 ? 256 : 0;
    if (!n || !m_pPalette) return 255;
    // Above the largest possible distance, 4 x 255 x 255 = 260100, so entry 0 always becomes the
    // first candidate; the strict test below keeps the lowest index on ties.
    f32 best = 1099511627776.0f;   // 2^40
    u8 found = 255;
    for (s32 i = 0; i < n; ++i) {
        u32 er, eg, eb, ea;
        PaletteEntry(m_pPalette, m_PaletteFormat, i, er, eg, eb, ea);
        const f32 dr = f32(s32(er) - r), dg = f32(s32(eg) - g), db = f32(s32(eb) - b), da = f32(s32(ea) - a);
        const f32 d = dr * dr + dg * dg + db * db + da * da;
        if (d < best) {
            best = d;
            found = u8(i);
        }
    }
    return found;
}

// Components are clamped to bytes and then truncated to the format's field widths. Example: RGB565
// with r = g = b = 0.5 gives 127 each, so (15 << 11) | (31 << 5) | 15 = 0x7BEF.
u32 Bitmap_Z::GetColor(const Color& c) const
{
    const u32 r = Byte255(c.r), g = Byte255(c.g), b = Byte255(c.b), a = Byte255(c.a);
    switch (m_Format) {
    case BM_FORMAT_C4: case BM_FORMAT_C8: return GetBestPalEntry(u8(r), u8(g), u8(b), u8(a));
    case BM_FORMAT_RGB565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    // Alpha becomes 1 only when its byte is at least 128.
    case BM_FORMAT_A1RGB5: return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case BM_FORMAT_ARGB4: return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case BM_FORMAT_RGB5A1: return ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7);
    // ARGB8, BGR8, compressed and unknown formats get 0.
    default: return 0;
    }
}

void Bitmap_Z::Clear(Color c)
{
    if (!m_pPixels) return;
    const s64 wh = s64(m_Width) * m_Height;
    // 255 x the component truncated to an integer: only 0 and 255 for components in [0, 1].
    auto whole = [](f32 v) -> u8 { return (v >= 1.0f) ? 255 : 0; };
    switch (m_Format) {
    case BM_FORMAT_C4: {
        const u32 v = GetColor(c);
        // Two pixels per byte, so the index is written into both nibbles: index 3 fills with 0x33.
        std::memset(m_pPixels, int((v & 0xF) + ((v << 4) & 0xF0)), size_t(wh / 2));
        break;
    }
    case BM_FORMAT_C8: std::memset(m_pPixels, int(GetColor(c) & 0xFF), size_t(wh)); break;
    case BM_FORMAT_A1RGB5: case BM_FORMAT_RGB565: case BM_FORMAT_ARGB4: case BM_FORMAT_RGB5A1: {
        const u16 v = u16(GetColor(c));
        // Each pixel is written high byte first through Put16.
        for (s64 i = 0; i < wh; ++i) Put16(m_pPixels, i, v);
        break;
    }
    case BM_FORMAT_ARGB8:
        for (s64 i = 0; i < wh; ++i) {
            u8* p = m_pPixels + i * 4;
            // Bytes per pixel are A, R, G, B.
            p[0] = whole(c.a);
            p[1] = whole(c.r);
            p[2] = whole(c.g);
            p[3] = whole(c.b);
        }
        break;
    case BM_FORMAT_BGR8:
        for (s64 i = 0; i < wh; ++i) {
            u8* p = m_pPixels + i * 3;
            // Bytes per pixel are B, G, R.
            p[0] = whole(c.b);
            p[1] = whole(c.g);
            p[2] = whole(c.r);
        }
        break;
    // Zeroes the non-mipmapped size only, half a byte per pixel.
    case BM_FORMAT_CMPR: std::memset(m_pPixels, 0, size_t(wh / 2)); break;
    default: break;
    }
}

// ---------------------------------------------------------------- software drawing

void Bitmap_Z::DrawPoint(const Vec2f& p, const Color& c)
{
    // Coordinates are floored, so 2.7 selects pixel 2 and -0.2 selects -1, which is rejected; NaN
    // fails the range test.
    if (!m_pPixels || !Is16Bit(m_Format)) return;
    const f32 fx = std::floor(p.x), fy = std::floor(p.y);
    if (!(fx >= 0.0f && fx < f32(m_Width) && fy >= 0.0f && fy < f32(m_Height))) return;
    Put16(m_pPixels, s64(fx) + s64(fy) * m_Width, u16(GetColor(c)));
}

// Gives the stored 16-bit value without converting it to a colour; false for other formats or out
// of range.
bool Bitmap_Z::GetPoint(const Vec2f& p, unsigned short& out) const
{
    if (!m_pPixels || !Is16Bit(m_Format)) return false;
    const f32 fx = std::floor(p.x), fy = std::floor(p.y);
    if (!(fx >= 0.0f && fx < f32(m_Width) && fy >= 0.0f && fy < f32(m_Height))) return false;
    out = Get16(m_pPixels, s64(fx) + s64(fy) * m_Width);
    return true;
}

// Fills the columns x0 to x1 - 1 and rows y0 to y1 - 1; the ends may equal the width and height as
// exclusive bounds, and x1 <= x0 or y1 <= y0 draws nothing. Example: (0,0) to (2,1) fills two
// pixels.
void Bitmap_Z::DrawRec(const Vec2f& p0, const Vec2f& p1, const Color& c)
{
    if (!m_pPixels || !Is16Bit(m_Format)) return;
    s32 x0, y0, x1, y1;
    if (!ToInt(p0.x, x0) || !ToInt(p0.y, y0) || !ToInt(p1.x, x1) || !ToInt(p1.y, y1)) return;
    if (x0 < 0 || x0 > m_Width || y0 < 0 || y0 > m_Height || x1 < 0 || x1 > m_Width || y1 < 0 || y1 > m_Height) return;
    const u16 v = u16(GetColor(c));
    for (s32 y = y0; y < y1; ++y)
        for (s32 x = x0; x < x1; ++x) Put16(m_pPixels, s64(x) + s64(y) * m_Width, v);
}

void Bitmap_Z::DrawLine(const Vec2f& p0, const Vec2f& p1, const Color& c)
{
    if (!m_pPixels || !Is16Bit(m_Format)) return;
    s32 x0, y0, x1, y1;
    if (!ToInt(p0.x, x0) || !ToInt(p0.y, y0) || !ToInt(p1.x, x1) || !ToInt(p1.y, y1)) return;
    // NOTE: ends this far out would make the walk endless for no pixel: nothing is drawn.
    constexpr s32 FAR = 1 << 20;
    if (x0 < -FAR || x0 > FAR || y0 < -FAR || y0 > FAR || x1 < -FAR || x1 > FAR || y1 < -FAR || y1 > FAR) return;
    // Swapping the ends makes y only increase, so both branches below step y by +1.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const u16 v = u16(GetColor(c));
    // Each pixel is clipped on its own, so a line partly outside still draws its visible part.
    auto plot = [&](s32 x, s32 y) {
        if (x >= 0 && x < m_Width && y >= 0 && y < m_Height) Put16(m_pPixels, s64(x) + s64(y) * m_Width, v);
    };
    const s32 dx = x1 - x0, dy = y1 - y0, adx = dx < 0 ? -dx : dx, sx = dx < 0 ? -1 : 1;
    if (dy <= adx) {
        // Shallow case, one pixel per column; both ends are drawn. Example: (0,0) to (4,2) has dy
        // = 2, adx = 4, err starts at 0 and plots (0,0), (1,1), (2,1), (3,2), (4,2).
        s32 err = 2 * dy - adx, y = y0;
        for (s32 x = x0;; x += sx) {
            plot(x, y);
            if (x == x1) break;
            if (err >= 0) {
                ++y;
                err -= 2 * adx;
            }
            err += 2 * dy;
        }
    } else {
        // Steep case, one pixel per row, x stepping by sx when err is not negative.
        s32 err = 2 * adx - dy, x = x0;
        for (s32 y = y0;; ++y) {
            plot(x, y);
            if (y == y1) break;
            if (err >= 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * adx;
        }
    }
}

// ---------------------------------------------------------------- TGA

bool Bitmap_Z::Save(const char* path) const
{
    // Pixel bytes are written as they lie in memory; only C8 passes a palette, and C4, compressed
    // and unknown formats are not saved.
    if (!m_pPixels || !path) return false;
    switch (m_Format) {
    case BM_FORMAT_A1RGB5: case BM_FORMAT_RGB565: case BM_FORMAT_ARGB4: case BM_FORMAT_RGB5A1:
        return SaveTGA(path, m_pPixels, m_Width, m_Height, 16, nullptr, m_PaletteFormat);
    case BM_FORMAT_C8: return SaveTGA(path, m_pPixels, m_Width, m_Height, 8, m_pPalette, m_PaletteFormat);
    case BM_FORMAT_ARGB8: return SaveTGA(path, m_pPixels, m_Width, m_Height, 32, nullptr, m_PaletteFormat);
    case BM_FORMAT_BGR8: return SaveTGA(path, m_pPixels, m_Width, m_Height, 24, nullptr, m_PaletteFormat);
    default: return false;
    }
}

bool SaveTGA(const char* path, const u8* pixels, s32 width, s32 height, int bitsPerPixel, const u8* palette,
             u8 paletteFormat)
{
    // The header holds width and height in 16-bit fields, hence the limit of 0xFFFF.
    if (!path || !pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return false;
    File_Z file;
    if (!file.Open(path, FILE_WRITE)) return false;
    const bool map = palette != nullptr;
    u8 head[18] = {};
    // With a palette the image is colour-mapped (map type 1, image type 1); without one it is true
    // colour (image type 2).
    head[1] = map ? 1 : 0;
    head[2] = map ? 1 : 2;
    if (map) {
        head[5] = 0x00;         // 256 entries, little-endian
        head[6] = 0x01;
        // Each colour map entry takes 24 bits.
        head[7] = 24;
    }
    // Width and height are stored low byte first.
    head[12] = u8(width);
    head[13] = u8(width >> 8);
    head[14] = u8(height);
    head[15] = u8(height >> 8);
    head[16] = u8(bitsPerPixel);
    // Top-left origin, so the rows below are written first row first.
    head[17] = 0x20;
    // Once a write fails, ok stays false and the later writes are skipped; the file is still
    // closed.
    bool ok = file.Write(head, sizeof(head));
    if (map) {
        // The colour map as TGA keeps it: blue, green, red.
        u8 entries[256 * 3];
        // Always 256 entries are read from the palette memory; alpha is dropped.
        for (s32 i = 0; i < 256; ++i) {
            u32 r, g, b, a;
            PaletteEntry(palette, paletteFormat, i, r, g, b, a);
            entries[3 * i] = u8(b);
            entries[3 * i + 1] = u8(g);
            entries[3 * i + 2] = u8(r);
        }
        ok = ok && file.Write(entries, sizeof(entries));
    }
    // Rows are whole bytes per pixel with no padding, so 8, 16, 24 and 32 bits give 1 to 4 bytes
    // each.
    const u32 row = u32(width) * u32(bitsPerPixel / 8);
    for (s32 y = 0; y < height && ok; ++y) ok = file.Write(pixels + size_t(y) * row, row);
    file.Close();
    return ok;
}
