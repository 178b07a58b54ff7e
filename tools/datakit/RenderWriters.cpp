/*
 * Turns RGBA rows into the bitmap pixel layouts: 4x4 tiles of 16-bit texels, ARGB8 tiles split
 * into AR and GB halves, compressed 4x4 blocks grouped into 8x8 tiles, and 4- or 8-bit palette
 * indices. It also writes bitmap, material, material library, height fog and warp payloads.
 * MakeBitmap encodes the base level and, for compressed mipmaps, appends each halved level.
 * FinishSize then keeps an explicit stored size only when the pixel bytes differ from
 * BitmapComputedSize. MakeSkyBox fills a warp with a cube's corners and side-face UVs.
 */
#include "RenderWriters.h"
#include <algorithm>
#include <cmath>

namespace {

template <size_t N> void Floats(PayloadWriter& w, const std::array<float, N>& a)
{
    for (float v : a) w.F32(v);
}

// Overwrites two bytes, high byte first, in a buffer the caller has already sized.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}

// Keeps the top 5, 6 and 5 bits. (255, 128, 0) gives 0xF800 | 0x0400 = 0xFC00.
uint16_t To565(const RenderRgba& c) { return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }

// Opaque colours as R5 G5 B5 with the top bit set; others as A3 R4 G4 B4.
uint16_t To5A3(const RenderRgba& c)
{
    // Any alpha whose top three bits are all set counts as opaque. Below that, alpha keeps 3 bits,
    // so a = 0x80 stores 4.
    if (c.a >= 0xE0) return uint16_t(0x8000 | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    return uint16_t(((c.a >> 5) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
}

// Ceiling division for positive values: 10 texels in blocks of 4 need 3 blocks.
uint32_t Blocks(int32_t v, int32_t block) { return uint32_t((v + block - 1) / block); }

// Calls put(byteOffsetOfBlock, x, y, i) for every texel of blocks bw x bh of the given size.
template <class F> void Tiles(int32_t w, int32_t h, int32_t bw, int32_t bh, uint32_t blockBytes, F put)
{
    // at advances one block at a time, row of blocks by row of blocks. Texels past the level's
    // edge are still passed, so each put must check its bounds.
    size_t at = 0;
    for (int32_t by = 0; by < h; by += bh)
        for (int32_t bx = 0; bx < w; bx += bw, at += blockBytes)
            for (int32_t i = 0; i < bw * bh; ++i) put(at, bx + i % bw, by + i / bw, i);
}

// ---- compressed blocks -----------------------------------------------------------------

struct Rgb { int r, g, b; };

Rgb From565(uint16_t v)
{
    // Widens a 5- or 6-bit channel to 8 bits by repeating its high bits underneath, so 31 becomes
    // 255 and 0 stays 0.
    auto x5 = [](int c) { return (c << 3) | (c >> 2); };
    auto x6 = [](int c) { return (c << 2) | (c >> 4); };
    return {x5(v >> 11), x6((v >> 5) & 63), x5(v & 31)};
}

// One 4 x 4 block (texels outside the level repeat the last row and column): its two end
// colours and 2-bit indices, decoded as the processor does (thirds at 3/8 and 5/8).
void EncodeCmprBlock(const std::vector<RenderRgba>& rows, int32_t w, int32_t h, int32_t x0, int32_t y0, uint8_t* out)
{
    RenderRgba texels[16];
    bool transparent = false;
    for (int i = 0; i < 16; ++i) {
        // Coordinates are clamped to the last column and row, so a partial block repeats the edge
        // texels.
        const int32_t x = std::min(x0 + i % 4, w - 1), y = std::min(y0 + i / 4, h - 1);
        texels[i] = rows[size_t(y) * w + x];
        transparent |= texels[i].a < 128;
    }
    // End colours: the darkest and the brightest opaque texels.
    int lo = -1, hi = -1, loL = 1 << 30, hiL = -1;
    for (int i = 0; i < 16; ++i) {
        if (texels[i].a < 128) continue;
        // This is a weighted brightness (3, 6, 1). When no texel is opaque, lo stays -1 and both
        // end colours are 0.
        const int l = texels[i].r * 3 + texels[i].g * 6 + texels[i].b;
        if (l < loL) { loL = l; lo = i; }
        if (l > hiL) { hiL = l; hi = i; }
    }
    uint16_t c0 = lo < 0 ? 0 : To565(texels[hi]), c1 = lo < 0 ? 0 : To565(texels[lo]);
    bool fourColours = !transparent;
    if (fourColours && c0 == c1) fourColours = false;   // equal ends: three-colour mode, index 0
    // The order of the two end words sets the mode: c0 > c1 means four colours, and c0 <= c1 means
    // three colours plus transparent index 3. The swaps enforce the order each mode needs.
    if (fourColours && c0 < c1) std::swap(c0, c1);
    if (!fourColours && c0 > c1) std::swap(c0, c1);
    const Rgb e0 = From565(c0), e1 = From565(c1);
    Rgb pal[4] = {e0, e1, {}, {}};
    if (fourColours) {
        // (d >> 1) - (d >> 3) is about 3d/8. From 0 to 255 it gives 96, so the inner colours get
        // 96 and 159.
        auto third = [](int a, int b) { const int d = b - a; return (d >> 1) - (d >> 3); };
        const int dr = third(e0.r, e1.r), dg = third(e0.g, e1.g), db = third(e0.b, e1.b);
        pal[2] = {e0.r + dr, e0.g + dg, e0.b + db};
        pal[3] = {e1.r - dr, e1.g - dg, e1.b - db};
    } else {
        // In three-colour mode the third entry is the midpoint, and index 3 is left for
        // transparent texels.
        pal[2] = {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2};
    }
    // Both end colours are stored big-endian, ahead of the four index rows.
    out[0] = uint8_t(c0 >> 8);
    out[1] = uint8_t(c0);
    out[2] = uint8_t(c1 >> 8);
    out[3] = uint8_t(c1);
    for (int y = 0; y < 4; ++y) {
        uint8_t row = 0;
        for (int x = 0; x < 4; ++x) {
            const RenderRgba& t = texels[y * 4 + x];
            int best = 0;
            // A transparent texel takes index 3 only in three-colour mode. Any other texel takes
            // the entry nearest by squared RGB distance, and the first one wins a tie.
            if (!fourColours && t.a < 128) {
                best = 3;
            } else {
                int bestD = 1 << 30;
                for (int k = 0; k < (fourColours ? 4 : 3); ++k) {
                    const int d = (t.r - pal[k].r) * (t.r - pal[k].r) + (t.g - pal[k].g) * (t.g - pal[k].g) +
                                  (t.b - pal[k].b) * (t.b - pal[k].b);
                    if (d < bestD) { bestD = d; best = k; }
                }
            }
            // Each row is one byte, with the leftmost texel in the top two bits.
            row = uint8_t(row | (best << (6 - 2 * x)));
        }
        out[4 + y] = row;
    }
}

std::vector<uint8_t> EncodeCmpr(int32_t w, int32_t h, const std::vector<RenderRgba>& rows)
{
    // Each 8x8 tile is 32 bytes: four 8-byte blocks, top-left, top-right, bottom-left,
    // bottom-right. A block wholly outside the level stays zero, so a 4x4 level fills only the
    // first 8 of its 32 bytes.
    std::vector<uint8_t> out(size_t(Blocks(w, 8)) * Blocks(h, 8) * 32, 0);
    size_t at = 0;
    for (int32_t by = 0; by < h; by += 8)
        for (int32_t bx = 0; bx < w; bx += 8, at += 32)
            for (int sb = 0; sb < 4; ++sb) {
                const int32_t x0 = bx + (sb & 1) * 4, y0 = by + (sb >> 1) * 4;
                if (x0 < w && y0 < h) EncodeCmprBlock(rows, w, h, x0, y0, &out[at + 8 * size_t(sb)]);
            }
    return out;
}

// The next level: each texel the average of the 2 x 2 it covers.
std::vector<RenderRgba> HalfLevel(int32_t w, int32_t h, const std::vector<RenderRgba>& rows, int32_t& nw, int32_t& nh)
{
    // Each side halves, rounding down, but never drops below 1, so 5x1 becomes 2x1.
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<RenderRgba> out(size_t(nw) * nh);
    for (int32_t y = 0; y < nh; ++y)
        for (int32_t x = 0; x < nw; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < 4; ++k) {
                // Samples are clamped to the last row and column, and the integer averages
                // truncate.
                const RenderRgba& c = rows[size_t(std::min(2 * y + k / 2, h - 1)) * w + std::min(2 * x + k % 2, w - 1)];
                r += c.r;
                g += c.g;
                b += c.b;
                a += c.a;
            }
            out[size_t(y) * nw + x] = {uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4), uint8_t(a / 4)};
        }
    return out;
}

void PaletteEntry(std::vector<uint8_t>& palette, size_t i, const RenderRgba& c, uint8_t paletteFormat)
{
    // RGBA8 entries take 4 bytes. Every other format stores a big-endian 16-bit entry at 2 x i,
    // using 565 or the 5A3 form.
    if (paletteFormat == PALETTE_RGBA8) {
        palette[4 * i] = c.r;
        palette[4 * i + 1] = c.g;
        palette[4 * i + 2] = c.b;
        palette[4 * i + 3] = c.a;
        return;
    }
    Put16(palette, 2 * i, paletteFormat == PALETTE_RGB565 ? To565(c) : To5A3(c));
}

void FinishSize(BitmapRecord& b)
{
    // Sizes are compared untiled. A C4 10x10 bitmap computes 50 bytes but holds 2 x 2 tiles of 32
    // bytes, so it stores 128.
    uint64_t computed = 0;
    uint32_t entries = 0;
    BitmapComputedSize(b.format, b.width, b.height, b.mipCount, b.flags, computed, entries);
    b.storedSize = computed == b.pixels.size() ? 0 : uint32_t(b.pixels.size());
}

} // namespace

// ---------------------------------------------------------------- Bitmap

void BitmapComputedSize(uint8_t format, int32_t w, int32_t h, uint8_t mipCount, uint8_t flags, uint64_t& bytes,
                        uint32_t& entries)
{
    // The product is 64-bit, so large sides cannot overflow it.
    const uint64_t wh = uint64_t(w) * uint64_t(h);
    entries = 0;
    switch (format) {
    case BITMAP_C4: bytes = wh / 2; entries = 16; break;
    case BITMAP_C8: bytes = wh; entries = 256; break;
    case BITMAP_A1RGB5: case BITMAP_RGB565: case BITMAP_ARGB4: case BITMAP_RGB5A1: bytes = wh * 2; break;
    case BITMAP_ARGB8: bytes = wh * 4; break;
    case BITMAP_BGR8: bytes = wh * 3; break;
    case BITMAP_CMPR:
        if (!(flags & BITMAP_FLAG_MIPMAP)) {
            bytes = wh / 2;
            break;
        }
        bytes = 0;
        // Compressed mipmaps are summed from the smallest level up. Each term is the level's width
        // times half its height (half a byte per texel), rounded up to 32 bytes. A 16x16 with two
        // levels gives 32 + 32 + 128 = 192.
        for (int l = mipCount; l >= 0; --l) {
            const uint64_t lw = std::max<uint64_t>(1, l >= 31 ? 0 : uint64_t(w) >> l);
            const uint64_t lh = std::max<uint64_t>(1, l + 1 >= 31 ? 0 : uint64_t(h) >> (l + 1));
            bytes += (lw * lh + 31) & ~uint64_t(31);
        }
        break;
    // Formats not listed count one byte per texel.
    default: bytes = wh; break;
    }
}

// Pixels and palette follow the header with no byte counts of their own.
void WriteBitmap(PayloadWriter& w, const std::string& objectName, const BitmapRecord& b)
{
    w.Name(objectName);
    w.S32(b.width);
    w.S32(b.height);
    w.U8(b.mipCount);
    w.U32(b.storedSize);
    w.U8(b.format);
    w.U8(b.paletteFormat);
    w.U8(b.alphaMode);
    w.U8(b.flags);
    w.Bytes(b.pixels.data(), b.pixels.size());
    w.Bytes(b.palette.data(), b.palette.size());
}

std::vector<uint8_t> EncodeBitmapPixels(uint8_t format, int32_t w, int32_t h, const std::vector<RenderRgba>& rows)
{
    std::vector<uint8_t> out;
    // A non-positive size, or fewer rows than width x height, gives empty pixels. Texels past the
    // edge return null, so tile padding stays zero.
    if (w < 1 || h < 1 || rows.size() < size_t(w) * h) return out;
    auto texel = [&](int32_t x, int32_t y) -> const RenderRgba* {
        return (x < w && y < h) ? &rows[size_t(y) * w + x] : nullptr;
    };
    switch (format) {
    // A1RGB5 and ARGB4 both use the 5A3 form; RGB565 uses 565. Each is laid out in 4x4 tiles of 32
    // bytes.
    case BITMAP_A1RGB5: case BITMAP_ARGB4: case BITMAP_RGB565:
        out.assign(size_t(Blocks(w, 4)) * Blocks(h, 4) * 32, 0);
        Tiles(w, h, 4, 4, 32, [&](size_t at, int32_t x, int32_t y, int32_t i) {
            if (const RenderRgba* c = texel(x, y)) Put16(out, at + 2 * size_t(i), format == BITMAP_RGB565 ? To565(*c) : To5A3(*c));
        });
        break;
    case BITMAP_ARGB8:
        out.assign(size_t(Blocks(w, 4)) * Blocks(h, 4) * 64, 0);
        // Each 64-byte tile holds alpha-red pairs in its first 32 bytes and green-blue pairs in
        // the next 32.
        Tiles(w, h, 4, 4, 64, [&](size_t at, int32_t x, int32_t y, int32_t i) {
            if (const RenderRgba* c = texel(x, y)) {
                out[at + 2 * size_t(i)] = c->a;
                out[at + 2 * size_t(i) + 1] = c->r;
                out[at + 32 + 2 * size_t(i)] = c->g;
                out[at + 32 + 2 * size_t(i) + 1] = c->b;
            }
        });
        break;
    case BITMAP_CMPR: out = EncodeCmpr(w, h, rows); break;
    // This format is untiled and row-major: R5 G5 B5 in the high bits, with alpha's top bit as the
    // lowest bit.
    case BITMAP_RGB5A1:
        out.assign(size_t(w) * h * 2, 0);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const RenderRgba& c = rows[i];
            Put16(out, 2 * i, uint16_t(((c.r >> 3) << 11) | ((c.g >> 3) << 6) | ((c.b >> 3) << 1) | (c.a >> 7)));
        }
        break;
    case BITMAP_BGR8:
        out.assign(size_t(w) * h * 3, 0);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            out[3 * i] = rows[i].b;
            out[3 * i + 1] = rows[i].g;
            out[3 * i + 2] = rows[i].r;
        }
        break;
    // Any other format, the palette formats included, returns no pixels here.
    default: break;
    }
    return out;
}

BitmapRecord MakeBitmap(uint8_t format, int32_t w, int32_t h, const std::vector<RenderRgba>& rows, uint8_t mipCount,
                        uint8_t flags)
{
    BitmapRecord b;
    b.width = w;
    b.height = h;
    b.format = format;
    b.flags = flags;
    b.pixels = EncodeBitmapPixels(format, w, h, rows);
    // Mip levels are built only for compressed bitmaps with a count above 0. Each level halves the
    // previous one and is appended after the base level, and the mipmap flag is set to match.
    if (format == BITMAP_CMPR && mipCount > 0) {
        b.mipCount = mipCount;
        b.flags = uint8_t(b.flags | BITMAP_FLAG_MIPMAP);
        std::vector<RenderRgba> level = rows;
        int32_t lw = w, lh = h;
        for (int l = 1; l <= mipCount; ++l) {
            int32_t nw, nh;
            level = HalfLevel(lw, lh, level, nw, nh);
            lw = nw;
            lh = nh;
            const std::vector<uint8_t> bytes = EncodeCmpr(lw, lh, level);
            b.pixels.insert(b.pixels.end(), bytes.begin(), bytes.end());
        }
    }
    FinishSize(b);
    return b;
}

BitmapRecord MakePaletteBitmap(uint8_t format, int32_t w, int32_t h, const std::vector<uint8_t>& indices,
                               const std::vector<RenderRgba>& palette, uint8_t paletteFormat)
{
    BitmapRecord b;
    b.width = w;
    b.height = h;
    b.format = format;
    b.paletteFormat = paletteFormat;
    const bool c4 = format == BITMAP_C4;
    const uint32_t entries = c4 ? 16 : 256;
    // The palette buffer is always entries x 4 bytes. Colours past the entry count are ignored,
    // and missing entries stay zero.
    b.palette.assign(size_t(entries) * 4, 0);
    for (size_t i = 0; i < palette.size() && i < entries; ++i) PaletteEntry(b.palette, i, palette[i], paletteFormat);
    if (w < 1 || h < 1 || indices.size() < size_t(w) * h) return b;
    // Texels outside the level take index 0.
    auto index = [&](int32_t x, int32_t y) -> int { return (x < w && y < h) ? indices[size_t(y) * w + x] : 0; };
    if (c4) {
        b.pixels.assign(size_t(Blocks(w, 8)) * Blocks(h, 8) * 32, 0);
        Tiles(w, h, 8, 8, 32, [&](size_t at, int32_t x, int32_t y, int32_t i) {
            const int v = index(x, y) & 15;
            // In C4, 8x8 tiles hold two texels a byte, with the even texel in the high nibble. In
            // C8, 8x4 tiles hold one byte a texel.
            b.pixels[at + size_t(i) / 2] = uint8_t(b.pixels[at + size_t(i) / 2] | ((i & 1) ? v : v << 4));
        });
    } else {
        b.pixels.assign(size_t(Blocks(w, 8)) * Blocks(h, 4) * 32, 0);
        Tiles(w, h, 8, 4, 32, [&](size_t at, int32_t x, int32_t y, int32_t i) { b.pixels[at + size_t(i)] = uint8_t(index(x, y)); });
    }
    FinishSize(b);
    return b;
}

// ---------------------------------------------------------------- Material, library

void WriteMaterial(PayloadWriter& w, const std::string& objectName, const MaterialRecord& m)
{
    w.Name(objectName);
    WriteSceneVec(w, m.color);
    w.F32(m.opacity);
    WriteSceneVec(w, m.tevColor);
    w.F32(m.param);
    Floats(w, m.tmatrix);
    w.F32(m.uvRotation);
    w.F32(m.uvTranslation[0]);
    w.F32(m.uvTranslation[1]);
    w.F32(m.uvScale[0]);
    w.F32(m.uvScale[1]);
    w.U32(m.collisionFlag);
    w.U32(m.renderFlags);
    w.U32(m.userFlags);
    w.U8(m.tmatrixMode);
    // The bitmap links go last, and an empty name gives a null link.
    w.Link(m.bitmap0);
    w.Link(m.bitmap1);
}

void WriteMaterialLib(PayloadWriter& w, const std::string& objectName, const std::vector<std::string>& entries)
{
    w.Name(objectName);
    w.U32(uint32_t(entries.size()));
    // The count comes first, then one link per entry.
    for (const std::string& e : entries) w.Link(e);
}

// ---------------------------------------------------------------- HFog, Warp

void WriteHFog(PayloadWriter& w, const std::string& objectName, const ObjectHeadRecord& head, const HFogRecord& f)
{
    WriteObjectHead(w, objectName, head);
    WriteSceneVec(w, f.color);
    // Three zero bytes follow the enabled flag, before the translation.
    w.U8(f.enabled);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    WriteSceneVec(w, f.translation);
    WriteSceneVec(w, f.scale);
    // The rotation is written w first, then x, y and z.
    w.F32(f.rotation.w);
    w.F32(f.rotation.x);
    w.F32(f.rotation.y);
    w.F32(f.rotation.z);
    Floats(w, f.local);
    Floats(w, f.world);
}

void WriteWarp(PayloadWriter& w, const std::string& objectName, const WarpRecord& warp)
{
    w.Name(objectName);
    w.U32(warp.reserved);
    // Materials, corners and UVs are written in array order, with no count before them.
    for (const std::string& m : warp.materials) w.Link(m);
    for (const SceneVec3& c : warp.corners) WriteSceneVec(w, c);
    Floats(w, warp.uvs);
}

WarpRecord MakeSkyBox(float s)
{
    WarpRecord warp;
    // The renderer culls front faces and a game camera's look-at matrix mirrors the world:
    // in the face-quad order these corners turn every face counter-clockwise on screen from
    // inside (face 2 at x = -s, 3 at z = -s, 4 at z = +s, 5 at x = +s).
    const SceneVec3 top[4] = {{s, s, -s}, {-s, s, -s}, {-s, s, s}, {s, s, s}};
    // Corners 0 to 3 are the top ring at y = s. Corner i + 4 lies straight below corner i, at y =
    // -s.
    for (int i = 0; i < 4; ++i) {
        warp.corners[size_t(i)] = top[i];
        warp.corners[size_t(i) + 4] = {top[i].x, -s, top[i].z};
    }
    // v = 0 at the top of the side faces: the first rows of a texture are its sky; u runs
    // left to right as a side face is seen.
    warp.uvs = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    return warp;
}
