// Texture formats in the processor's tiled layouts, palettes, compressed blocks and copies
// of the frame buffer into textures. Textures are drawn 1:1 with nearest sampling, so pixel
// (x, y) shows texel (x, y); a second pass shows the texel's alpha as grey.
#include "Support/GxDraw.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace gxtest;

namespace {

// Draws the texture on map 0 at 1:1 from the origin; alphaPass shows alpha as grey.
void DrawTexture(const GXTexObj& obj, u32 w, u32 h, bool alphaPass)
{
    GXLoadTexObj(&obj, GX_TEXMAP0);
    DrawMapOneToOne(GX_TEXMAP0, w, h, alphaPass);
}

u32 TexelRgba(const GXTexObj& obj, u32 w, u32 h, u32 x, u32 y, const GXTlutObj* tlut = nullptr, u32 slot = 0)
{
    Setup2D();
    if (tlut) GXLoadTlut(tlut, slot);
    DrawTexture(obj, w, h, false);
    const u32 rgb = Rgb(x, y);
    DrawTexture(obj, w, h, true);
    return (rgb << 8) | (Rgb(x, y) & 255);
}

void Put16(std::vector<u8>& v, size_t at, u16 x) { v[at] = u8(x >> 8); v[at + 1] = u8(x); }

} // namespace

TEST(GxTexture, FormatsDecodeAKnownTile)
{
    struct Case {
        const char* name; GXTexFmt fmt; u32 w, h; std::vector<u8> bytes; u32 x, y; u32 rgba;
    };
    std::vector<Case> cases;
    {   // I4: nibbles, left texel high
        std::vector<u8> b(32, 0); b[0] = 0x1F;
        cases.push_back({"I4 left", GX_TF_I4, 8, 8, b, 0, 0, 0x11111111});
        cases.push_back({"I4 right", GX_TF_I4, 8, 8, b, 1, 0, 0xFFFFFFFF});
    }
    {   // I8 8x4: texel (3, 1) is byte 11
        std::vector<u8> b(32); for (int i = 0; i < 32; ++i) b[i] = u8(i * 8);
        cases.push_back({"I8", GX_TF_I8, 8, 4, b, 3, 1, 0x58585858});
    }
    {   // IA4: alpha high nibble, intensity low
        std::vector<u8> b(32, 0); b[9] = 0x5A;
        cases.push_back({"IA4", GX_TF_IA4, 8, 4, b, 1, 1, 0xAAAAAA55});
    }
    {   // IA8: alpha byte then intensity byte
        std::vector<u8> b(32, 0); b[2 * 6] = 0x40; b[2 * 6 + 1] = 0xC0;
        cases.push_back({"IA8", GX_TF_IA8, 4, 4, b, 2, 1, 0xC0C0C040});
    }
    {   // RGB565 big-endian
        std::vector<u8> b(32, 0); Put16(b, 0, 0xF800); Put16(b, 2, 0x07E0); Put16(b, 4, 0x001F); Put16(b, 6, 0x8410);
        cases.push_back({"565 red", GX_TF_RGB565, 4, 4, b, 0, 0, 0xFF0000FF});
        cases.push_back({"565 green", GX_TF_RGB565, 4, 4, b, 1, 0, 0x00FF00FF});
        cases.push_back({"565 blue", GX_TF_RGB565, 4, 4, b, 2, 0, 0x0000FFFF});
        cases.push_back({"565 grey", GX_TF_RGB565, 4, 4, b, 3, 0, 0x848284FF});
    }
    {   // RGB5A3: opaque 555, or 3-bit alpha with 444
        std::vector<u8> b(32, 0); Put16(b, 0, 0xFC00); Put16(b, 2, 0x3F0F);
        cases.push_back({"5A3 opaque", GX_TF_RGB5A3, 4, 4, b, 0, 0, 0xFF0000FF});
        cases.push_back({"5A3 alpha", GX_TF_RGB5A3, 4, 4, b, 1, 0, 0xFF00FF6D});
    }
    {   // RGBA8: 16 AR pairs then 16 GB pairs
        std::vector<u8> b(64);
        for (int i = 0; i < 16; ++i) { b[2 * i] = u8(i * 16); b[2 * i + 1] = u8(255 - i); b[32 + 2 * i] = u8(i); b[33 + 2 * i] = 100; }
        cases.push_back({"RGBA8", GX_TF_RGBA8, 4, 4, b, 1, 1, 0xFA056450});
    }
    {   // CMPR: 2x2 sub-blocks; sub-block 0 four colours (3/8 and 5/8 mixes), sub-block 1 three colours + transparent
        std::vector<u8> b(32, 0);
        Put16(b, 0, 0xF800); Put16(b, 2, 0x001F); b[4] = 0x1B;
        Put16(b, 8, 0x001F); Put16(b, 10, 0xF800); b[12] = 0xB0;
        cases.push_back({"CMPR c0", GX_TF_CMPR, 8, 8, b, 0, 0, 0xFF0000FF});
        cases.push_back({"CMPR c1", GX_TF_CMPR, 8, 8, b, 1, 0, 0x0000FFFF});
        cases.push_back({"CMPR 5/8", GX_TF_CMPR, 8, 8, b, 2, 0, 0x9F0060FF});
        cases.push_back({"CMPR 3/8", GX_TF_CMPR, 8, 8, b, 3, 0, 0x60009FFF});
        cases.push_back({"CMPR half", GX_TF_CMPR, 8, 8, b, 4, 0, 0x7F007FFF});
        cases.push_back({"CMPR transparent", GX_TF_CMPR, 8, 8, b, 5, 0, 0x7F007F00});
        cases.push_back({"CMPR other sub-block", GX_TF_CMPR, 8, 8, b, 0, 4, 0x000000FF});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GXTexObj obj;
        GXInitTexObj(&obj, c.bytes.data(), u16(c.w), u16(c.h), c.fmt, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        EXPECT_EQ(TexelRgba(obj, c.w, c.h, c.x, c.y), c.rgba);
    }
}

TEST(GxTexture, ColourIndexWithPalettes)
{
    // C4 (the debug font's layout): index 15 through RGB5A3 entry 0x7FFF is opaque white
    alignas(32) std::vector<u8> texels(32, 0xFF);
    texels[0] = 0x0F;
    std::vector<u8> pal(32, 0);
    Put16(pal, 30, 0x7FFF);
    GXTexObj obj;
    GXTlutObj tlut;
    GXInitTexObjCI(&obj, texels.data(), 8, 8, GX_TF_C4, GX_CLAMP, GX_CLAMP, GX_TRUE, GX_TLUT3);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 1.0f, 1.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXInitTlutObj(&tlut, pal.data(), GX_TL_RGB5A3, 16);
    EXPECT_EQ(TexelRgba(obj, 8, 8, 5, 5, &tlut, GX_TLUT3), 0xFFFFFFFFu);
    EXPECT_EQ(TexelRgba(obj, 8, 8, 0, 0, &tlut, GX_TLUT3), 0x00000000u);    // index 0: entry 0x0000, transparent black

    // C8 with an RGB565 palette of 256 entries
    std::vector<u8> c8(32, 3);
    std::vector<u8> pal8(512, 0);
    Put16(pal8, 6, 0x07E0);
    GXInitTexObjCI(&obj, c8.data(), 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT0);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXInitTlutObj(&tlut, pal8.data(), GX_TL_RGB565, 256);
    EXPECT_EQ(TexelRgba(obj, 8, 4, 2, 2, &tlut, GX_TLUT0), 0x00FF00FFu);
}

TEST(GxTexture, ChangedBytesAreSeenAfterInitTexObj)
{
    std::vector<u8> b(32, 0);
    Put16(b, 0, 0xF800);
    GXTexObj obj;
    GXInitTexObj(&obj, b.data(), 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    EXPECT_EQ(TexelRgba(obj, 4, 4, 0, 0), 0xFF0000FFu);
    Put16(b, 0, 0x001F);
    GXInitTexObj(&obj, b.data(), 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    EXPECT_EQ(TexelRgba(obj, 4, 4, 0, 0), 0x0000FFFFu);
}

TEST(GxTexture, BufferSizes)
{
    EXPECT_EQ(GXGetTexBufferSize(128, 128, GX_TF_C4, GX_FALSE, 0), 8192u);
    EXPECT_EQ(GXGetTexBufferSize(128, 128, GX_TF_RGBA8, GX_FALSE, 0), 65536u);
    EXPECT_EQ(GXGetTexBufferSize(6, 6, GX_TF_RGB565, GX_FALSE, 0), 128u);     // padded to 8 x 8
    EXPECT_EQ(GXGetTexBufferSize(64, 64, GX_TF_CMPR, GX_TRUE, 3), 2048u + 512u + 128u);
}

TEST(GxTexture, Rgba8CopyRoundTrip)
{
    Setup2D();
    u32* efb = GXHostEfbWindow();
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) efb[(100 + y) * 1024 + 200 + x] = 0xFF000000u | Pack(x * 30, y * 30, 255 - x * y);
    alignas(32) static u8 tex[8 * 8 * 4];
    std::memset(tex, 0, sizeof tex);
    GXSetTexCopySrc(200, 100, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXCopyTex(tex, GX_TRUE);
    // texel (1, 0) of the first tile: A R in the first half, G B in the second
    EXPECT_EQ(tex[2], 0xFF);
    EXPECT_EQ(tex[3], 30);
    EXPECT_EQ(tex[34], 0);
    EXPECT_EQ(tex[35], 255);
    EXPECT_EQ(Rgb(203, 103), 0u);           // the source was cleared
    GXTexObj obj;
    GXInitTexObj(&obj, tex, 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    DrawTexture(obj, 8, 8, false);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) EXPECT_EQ(Rgb(x, y), Pack(x * 30, y * 30, 255 - x * y)) << x << "," << y;
}

TEST(GxTexture, DepthOnlyClearThroughACopy)
{
    // Colour update off: the copy's clear resets depth and keeps colour.
    Setup2D();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Rect(0, 0, 16, 16, 10, GXColor{255, 0, 0, 255});
    EXPECT_LT(GXHostReadDepth(4, 4), 0xFFFFFFu);
    static u8 garbage[16 * 16 * 4];
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    GXSetTexCopySrc(0, 0, 16, 16);
    GXSetTexCopyDst(16, 16, GX_TF_Z24X8, GX_FALSE);
    GXSetColorUpdate(GX_FALSE);
    GXCopyTex(garbage, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    EXPECT_EQ(GXHostReadDepth(4, 4), 0xFFFFFFu);
    EXPECT_EQ(Rgb(4, 4), Pack(255, 0, 0));
}

// The host's plain depth clear: depth over its rectangle (cut at the frame buffer's edge), in
// order with the drawing around it, colour untouched, and nothing outside.
TEST(GxTexture, HostDepthClearOfARectangle)
{
    Setup2D();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Rect(0, 0, 16, 16, 10, GXColor{255, 0, 0, 255});
    const u32 drawn = GXHostReadDepth(2, 2);
    EXPECT_LT(drawn, 0xFFFFFFu);
    GXHostClearDepth(4, 4, 8, 8, 0xFFFFFF);
    GXHostClearDepth(636, 4, 100, 2, 0x123456);   // cut at the right edge
    GXHostClearDepth(700, 4, 8, 8, 0);            // outside: nothing
    struct Case { u32 x, y, depth; };
    const Case cases[] = {{4, 4, 0xFFFFFFu}, {11, 11, 0xFFFFFFu}, {3, 4, drawn}, {12, 12, drawn}, {639, 5, 0x123456u}};
    for (const Case& c : cases) EXPECT_EQ(GXHostReadDepth(c.x, c.y), c.depth) << c.x << "," << c.y;
    EXPECT_EQ(Rgb(6, 6), Pack(255, 0, 0));
    // drawing after the clear sees it: the same rectangle again passes a less-than test only
    // where the depth was cleared
    GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
    Rect(0, 0, 16, 16, 10, GXColor{0, 0, 255, 255});
    EXPECT_EQ(Rgb(6, 6), Pack(0, 0, 255));
    EXPECT_EQ(Rgb(2, 2), Pack(255, 0, 0));
}

TEST(GxTexture, MipLevelChosenByMinification)
{
    // 8 x 8 RGB565: level 0 red, level 1 (4 x 4) blue, level 2 (2 x 2) green
    alignas(32) static u8 tex[128 + 32 + 32];
    std::vector<u8> b(sizeof tex, 0);
    for (int i = 0; i < 64; ++i) Put16(b, 2 * i, 0xF800);
    for (int i = 0; i < 16; ++i) Put16(b, 128 + 2 * i, 0x001F);
    for (int i = 0; i < 16; ++i) Put16(b, 160 + 2 * i, 0x07E0);
    std::memcpy(tex, b.data(), sizeof tex);
    EXPECT_EQ(GXGetTexBufferSize(8, 8, GX_TF_RGB565, GX_TRUE, 3), u32(sizeof tex));
    struct Case { u32 size; u32 rgb; };
    const Case cases[] = {{8, Pack(255, 0, 0)}, {4, Pack(0, 0, 255)}, {2, Pack(0, 255, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        GXTexObj obj;
        GXInitTexObj(&obj, tex, 8, 8, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_TRUE);
        GXInitTexObjLOD(&obj, GX_NEAR_MIP_NEAR, GX_NEAR, 0, 2, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        Setup2D();
        DrawTexture(obj, c.size, c.size, false);
        EXPECT_EQ(Rgb(0, 0), c.rgb);
    }
}

TEST(GxTexture, Rgba6AlphaSurvivesACopy)
{
    // The shadow pass: clear to transparent, draw opaque black in RGBA6, copy as RGBA8.
    Setup2D();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    alignas(32) static u8 scratch[16 * 16 * 4];
    GXSetTexCopySrc(0, 0, 16, 16);
    GXSetTexCopyDst(16, 16, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(scratch, GX_TRUE);                           // clears the corner
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    Rect(4, 4, 8, 8, 1, GXColor{0, 0, 0, 255});
    alignas(32) static u8 shadow[16 * 16 * 4];
    GXCopyTex(shadow, GX_FALSE);
    // texel (5, 5) is in tile (1, 1), texel 5 of it; texel (0, 0) in tile 0
    const size_t tile11 = (1 * 4 + 1) * 64;
    EXPECT_EQ(shadow[tile11 + 2 * 5], 255);                 // alpha of the silhouette
    EXPECT_EQ(shadow[0], 0);                                // cleared alpha around it
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    u32 c = 0;
    GXPeekARGB(0, 0, &c);
    EXPECT_EQ(c >> 24, 255u);                              // no alpha in RGB8
}

TEST(GxTexture, MipmappedCopyHalvesWithABoxFilter)
{
    Setup2D();
    u32* efb = GXHostEfbWindow();
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) efb[y * 1024 + x] = 0xFF000000u | ((x & 1) ? Pack(200, 0, 100) : Pack(100, 50, 0));
    alignas(32) static u8 half[4 * 4 * 4];
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(4, 4, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(half, GX_FALSE);
    EXPECT_EQ(half[1], 150);        // R of texel 0: (100 + 200) / 2
    EXPECT_EQ(half[32], 25);        // G
    EXPECT_EQ(half[33], 50);        // B
}

namespace {

// The bytes a copy of format fmt should write, from the frame buffer as it stands: texels in
// 4 x 4 blocks (8 x 4 for I8), each the average of mip x mip pixels clamped to the source
// rectangle (depth: the first of them), zero past the destination size.
std::vector<u8> ExpectedCopy(u32 fmt, bool mip, s32 l, s32 t, s32 w, s32 h, s32 dw, s32 dh)
{
    const bool depth = fmt == GX_TF_Z24X8 || fmt == GX_TF_Z16;
    const s32 sc = mip ? 2 : 1;
    auto texel = [&](s32 x, s32 y) -> u32 {
        if (x >= dw || y >= dh) return 0;
        u32 acc[4] = {0, 0, 0, 0};
        for (s32 j = 0; j < sc; ++j)
            for (s32 i = 0; i < sc; ++i) {
                const u32 sx = u32(std::min(l + x * sc + i, l + w - 1)), sy = u32(std::min(t + y * sc + j, t + h - 1));
                if (depth) return GXHostReadDepth(sx, sy);
                const u32 v = GXHostReadEfb(sx, sy) | 0xFF000000u;
                for (int k = 0; k < 4; ++k) acc[k] += (v >> (8 * k)) & 255;
            }
        const u32 n = u32(sc * sc);
        return ((acc[3] / n) << 24) | ((acc[2] / n) << 16) | ((acc[1] / n) << 8) | (acc[0] / n);
    };
    const u32 bw = fmt == GX_TF_I8 ? 8 : 4, bytes = (fmt == GX_TF_RGBA8 || fmt == GX_TF_Z24X8) ? 64 : 32;
    const s32 bx = s32((u32(dw) + bw - 1) / bw), by = (dh + 3) / 4;
    std::vector<u8> out(size_t(bx) * size_t(by) * bytes);
    u8* o = out.data();
    for (s32 ty = 0; ty < by; ++ty)
        for (s32 tx = 0; tx < bx; ++tx, o += bytes)
            for (u32 i = 0; i < 4 * bw; ++i) {
                const u32 v = texel(tx * s32(bw) + s32(i % bw), ty * 4 + s32(i / bw));
                const u32 a = v >> 24, r = (v >> 16) & 255, gg = (v >> 8) & 255, b = v & 255;
                const u32 lum = (r * 77 + gg * 150 + b * 29 + 128) >> 8;
                switch (fmt) {
                case GX_TF_RGBA8: o[2 * i] = u8(a); o[2 * i + 1] = u8(r); o[32 + 2 * i] = u8(gg); o[33 + 2 * i] = u8(b); break;
                case GX_TF_Z24X8: o[2 * i] = 0xFF; o[2 * i + 1] = u8(r); o[32 + 2 * i] = u8(gg); o[33 + 2 * i] = u8(b); break;
                case GX_TF_Z16: o[2 * i] = u8(r); o[2 * i + 1] = u8(gg); break;
                case GX_TF_RGB565: {
                    const u32 p = ((r >> 3) << 11) | ((gg >> 2) << 5) | (b >> 3);
                    o[2 * i] = u8(p >> 8); o[2 * i + 1] = u8(p);
                    break;
                }
                case GX_TF_RGB5A3: {
                    const u32 p = a >= 0xE0 ? (0x8000u | ((r >> 3) << 10) | ((gg >> 3) << 5) | (b >> 3))
                                            : (((a >> 5) << 12) | ((r >> 4) << 8) | ((gg >> 4) << 4) | (b >> 4));
                    o[2 * i] = u8(p >> 8); o[2 * i + 1] = u8(p);
                    break;
                }
                case GX_TF_IA8: o[2 * i] = u8(a); o[2 * i + 1] = u8(lum); break;
                default: o[i] = u8(lum); break;
                }
            }
    return out;
}

} // namespace

TEST(GxTexture, CopiesEncodeEachFormatBlockByBlock)
{
    // Sizes that leave part blocks, destinations wider than their source (clamped reads),
    // a source against the frame buffer's right edge, and halved copies.
    struct Case { u32 fmt; bool mip; s32 l, t, w, h, dw, dh; };
    const Case cases[] = {
        {GX_TF_RGBA8, false, 37, 21, 13, 7, 13, 7},   {GX_TF_RGBA8, false, 600, 40, 40, 9, 44, 10},
        {GX_TF_Z24X8, false, 37, 21, 13, 7, 13, 7},   {GX_TF_Z24X8, false, 8, 8, 16, 16, 16, 16},
        {GX_TF_Z16, false, 5, 3, 10, 6, 10, 6},       {GX_TF_RGB565, false, 37, 21, 13, 7, 13, 7},
        {GX_TF_RGB5A3, false, 37, 21, 13, 7, 13, 7},  {GX_TF_IA8, false, 37, 21, 13, 7, 13, 7},
        {GX_TF_I8, false, 37, 21, 13, 7, 13, 7},      {GX_TF_RGBA8, true, 36, 20, 14, 8, 7, 4},
        {GX_TF_RGB565, true, 36, 20, 15, 9, 8, 5},
    };
    for (const Case& c : cases) {
        Setup2D();
        u32* efb = GXHostEfbWindow();
        for (s32 y = 0; y < 64; ++y)
            for (s32 x = 0; x < 640; ++x) {
                const u32 k = u32(x * 7 + y * 13);
                efb[size_t(y) * 1024 + size_t(x)] = ((k * 37) & 0xFF) << 24 | (k & 0xFFFFFF) * 2654435761u >> 8;
                GXPokeZ(u16(x), u16(y), k * 40503u);
            }
        const std::vector<u8> want = ExpectedCopy(c.fmt, c.mip, c.l, c.t, c.w, c.h, c.dw, c.dh);
        std::vector<u8> got(want.size() + 64, 0xCD);
        GXSetTexCopySrc(u16(c.l), u16(c.t), u16(c.w), u16(c.h));
        GXSetTexCopyDst(u16(c.dw), u16(c.dh), GXTexFmt(c.fmt), c.mip);
        GXCopyTex(got.data(), GX_FALSE);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "format " << c.fmt << " at " << c.l << "," << c.t;
        EXPECT_EQ(got[want.size()], 0xCD) << "format " << c.fmt << ": written past its size";
    }
}

TEST(GxTexture, BilinearSamplingWrapsAtTheEdgesInEachMode)
{
    // 4 x 4 RGB565 whose row 1 holds red, green, blue, white. A 64 x 4 strip maps s from -1 to
    // 2 along x and t to the centre of row 1: each pixel blends two texels of that row, the
    // pair found by the wrap mode where it crosses an edge (and in reverse in a mirrored copy).
    alignas(32) static u8 tex[32];
    std::vector<u8> b(sizeof tex, 0);
    const u16 row1[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const u32 rgb1[4] = {Pack(255, 0, 0), Pack(0, 255, 0), Pack(0, 0, 255), Pack(255, 255, 255)};
    for (int x = 0; x < 4; ++x) Put16(b, 2 * (4 + x), row1[x]);
    std::memcpy(tex, b.data(), sizeof tex);
    auto wrap = [](s32 i, GXTexWrapMode mode) -> s32 {
        if (mode == GX_CLAMP) return std::clamp(i, 0, 3);
        const s32 p = i & 7;
        if (mode == GX_MIRROR) return p < 4 ? p : 7 - p;
        return i & 3;
    };
    for (GXTexWrapMode mode : {GX_REPEAT, GX_CLAMP, GX_MIRROR}) {
        SCOPED_TRACE(int(mode));
        GXTexObj obj;
        GXInitTexObj(&obj, tex, 4, 4, GX_TF_RGB565, mode, mode, GX_FALSE);
        GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        Setup2D();
        GXLoadTexObj(&obj, GX_TEXMAP0);
        TexturedVertices();
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        const f32 t = 1.5f / 4.0f;
        GXBegin(GX_QUADS, GX_VTXFMT3, 4);
        GXPosition3f32(0, 0, -1); GXTexCoord2f32(-1, t);
        GXPosition3f32(64, 0, -1); GXTexCoord2f32(2, t);
        GXPosition3f32(64, 4, -1); GXTexCoord2f32(2, t);
        GXPosition3f32(0, 4, -1); GXTexCoord2f32(-1, t);
        GXEnd();
        GXDrawDone();
        for (u32 x = 0; x < 64; ++x) {
            // texel position in 1/256ths, as the sampler takes it: the pixel centre's s
            const s32 U = s32(std::floor((-1.0 + 3.0 * (x + 0.5) / 64.0) * 4.0 * 256.0 - 128.0));
            const u32 a = rgb1[wrap(U >> 8, mode)], c = rgb1[wrap((U >> 8) + 1, mode)], f = u32(U & 255);
            const u32 got = Rgb(x, 1);
            for (int sh = 0; sh <= 16; sh += 8) {
                const s32 want = s32((((a >> sh) & 255) * (256 - f) + ((c >> sh) & 255) * f) >> 8);
                EXPECT_NEAR(s32((got >> sh) & 255), want, 2) << "x " << x << " channel shift " << sh;
            }
        }
    }
}
