// Display lists in the processor's byte encoding: the sizes the engine allocates for its text,
// patch-grid, mesh-strip and silhouette lists, replay, and overflow.
#include "Support/GxDraw.h"
#include <cstring>
#include <vector>

using namespace gxtest;

namespace {

void TextFormat()   // vertex format 1: position, colour, texture coordinate, all direct
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

u32 RecordText(u8* buf, u32 size, u32 glyphs)
{
    GXBeginDisplayList(buf, size);
    GXBegin(GX_QUADS, GX_VTXFMT1, u16(4 * glyphs));
    for (u32 i = 0; i < glyphs; ++i) {
        const f32 x = 8.0f * i;
        GXPosition3f32(x, 0, -1); GXColor4u8(255, 255, 255, 255); GXTexCoord2f32(0, 0);
        GXPosition3f32(x + 8, 0, -1); GXColor4u8(255, 255, 255, 255); GXTexCoord2f32(1, 0);
        GXPosition3f32(x + 8, 8, -1); GXColor4u8(255, 255, 255, 255); GXTexCoord2f32(1, 1);
        GXPosition3f32(x, 8, -1); GXColor4u8(255, 255, 255, 255); GXTexCoord2f32(0, 1);
    }
    GXEnd();
    return GXEndDisplayList();
}

} // namespace

TEST(GxDisplayList, TextListFitsItsBuffer)
{
    Setup2D();
    TextFormat();
    for (u32 n : {0u, 1u, 2u, 7u}) {
        SCOPED_TRACE(n);
        const u32 size = (n * 96 + 98) & ~31u;
        std::vector<u8> buf(size + 32, 0xEE);
        const u32 used = RecordText(buf.data(), size, n);
        EXPECT_EQ(used, (3 + 96 * n + 31) & ~31u);
        EXPECT_LE(used, size);
        EXPECT_EQ(buf[0], 0x81);                       // quads, vertex format 1
        EXPECT_EQ(buf[1], u8((4 * n) >> 8));
        EXPECT_EQ(buf[2], u8(4 * n));
        for (u32 i = 3 + 96 * n; i < used; ++i) EXPECT_EQ(buf[i], 0) << i;
        EXPECT_EQ(buf[size], 0xEE);                    // nothing past the buffer
    }
    std::vector<u8> one((96 + 98) & ~31u);
    EXPECT_EQ(one.size(), 192u);
    EXPECT_LE(RecordText(one.data(), 192, 1), 192u);
    // the position is written big-endian: 8.0f = 0x41000000 at the second vertex
    EXPECT_EQ(one[3 + 24], 0x41);
}

TEST(GxDisplayList, PatchGridListOfLevelTen)
{
    Setup2D();
    GXClearVtxDesc();
    for (GXAttr a : {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0, GX_VA_TEX1}) GXSetVtxDesc(a, GX_INDEX8);
    const u32 k = 10;
    const u32 size = (((k + 1) * 10 + 3) * k + 95) & ~31u;
    EXPECT_EQ(size, 1216u);
    std::vector<u8> buf(size + 32, 0xEE);
    GXBeginDisplayList(buf.data(), size);
    for (u32 r = 0; r < k; ++r) {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT5, u16(2 * (k + 1)));
        for (u32 c = 0; c <= k; ++c)
            for (u32 v : {r * (k + 1) + c, (r + 1) * (k + 1) + c})
                for (int a = 0; a < 5; ++a) GXPosition1x8(u8(v));
        GXEnd();
    }
    const u32 used = GXEndDisplayList();
    EXPECT_EQ(used, (k * (3 + 10 * (k + 1)) + 31) & ~31u);
    EXPECT_LE(used, size);
    EXPECT_EQ(buf[size], 0xEE);

    // replay over a 11 x 11 grid of positions: 200 triangles, every one drawn
    static f32 pos[121][3], nrm[121][3], st[121][2], st1[121][2];
    static u8 clr[121][4];
    for (u32 i = 0; i < 121; ++i) {
        pos[i][0] = 20.0f + 30.0f * (i % 11); pos[i][1] = 20.0f + 30.0f * (i / 11); pos[i][2] = -1;
        nrm[i][2] = 1; clr[i][0] = clr[i][1] = clr[i][2] = clr[i][3] = 255;
    }
    GXSetArray(GX_VA_POS, pos, 12); GXSetArray(GX_VA_NRM, nrm, 12); GXSetArray(GX_VA_CLR0, clr, 4);
    GXSetArray(GX_VA_TEX0, st, 8); GXSetArray(GX_VA_TEX1, st1, 8);
    for (GXAttr a : {GX_VA_POS, GX_VA_NRM, GX_VA_TEX0, GX_VA_TEX1})
        GXSetVtxAttrFmt(GX_VTXFMT5, a, a == GX_VA_TEX0 || a == GX_VA_TEX1 ? GX_TEX_ST : GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXHostResetStats();
    GXCallDisplayList(buf.data(), used);
    GXDrawDone();
    GXHostStats s;
    GXHostGetStats(&s);
    EXPECT_EQ(s.triangles, 200u);
    EXPECT_EQ(Rgb(25, 25), 0xFFFFFFu);
    EXPECT_EQ(Rgb(319, 319), 0xFFFFFFu);
    EXPECT_EQ(Rgb(321, 321), 0u);
}

TEST(GxDisplayList, MeshStripAndSilhouetteSizes)
{
    Setup2D();
    for (u32 c : {3u, 5u, 40u, 1000u}) {
        SCOPED_TRACE(c);
        GXClearVtxDesc();
        for (GXAttr a : {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0}) GXSetVtxDesc(a, GX_INDEX16);
        const u32 size = (c * 8 + 98) & ~31u;
        std::vector<u8> buf(size);
        GXBeginDisplayList(buf.data(), size);
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, u16(c));
        for (u32 j = 0; j < c; ++j) { GXPosition1x16(u16(j)); GXNormal1x16(u16(j)); GXColor1x16(u16(j)); GXTexCoord1x16(u16(j)); }
        GXEnd();
        const u32 used = GXEndDisplayList();
        EXPECT_GT(used, 0u);
        EXPECT_LE(used, size);

        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        const u32 ssize = (2 * c + 3 + 95) & ~31u;
        std::vector<u8> sbuf(ssize);
        GXBeginDisplayList(sbuf.data(), ssize);
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, u16(c));
        for (u32 j = 0; j < c; ++j) GXPosition1x16(u16(j));
        GXEnd();
        const u32 sused = GXEndDisplayList();
        EXPECT_GT(sused, 0u);
        EXPECT_LE(sused, ssize);
    }
}

TEST(GxDisplayList, OverflowIsReportedAndNothingWrittenPast)
{
    Setup2D();
    TextFormat();
    std::vector<u8> buf(128 + 64, 0xEE);
    testing::internal::CaptureStderr();
    const u32 used = RecordText(buf.data(), 128, 2);      // needs 195 bytes
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(used, 0u);
    EXPECT_NE(err.find("overflow"), std::string::npos);
    for (size_t i = 128; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
}

TEST(GxDisplayList, BadListsStopWithAMessage)
{
    Setup2D();
    GXHostResetStats();
    const u8 truncated[] = {0x90, 0x00, 0x03, 0x41, 0x00};        // three vertices promised, two bytes given
    const u8 unknown[] = {0x00, 0x00, 0x77, 0x90, 0x00, 0x00};
    testing::internal::CaptureStderr();
    GXCallDisplayList(truncated, sizeof truncated);
    GXCallDisplayList(unknown, sizeof unknown);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dropped"), std::string::npos);
    EXPECT_NE(err.find("0x77"), std::string::npos);
    GXHostStats s;
    GXHostGetStats(&s);
    EXPECT_EQ(s.triangles, 0u);
}

TEST(GxDisplayList, ReplayDrawsLikeImmediateMode)
{
    Setup2D();
    alignas(32) static u8 list[256];
    GXBeginDisplayList(list, sizeof list);
    Rect(10, 10, 30, 30, 1, GXColor{0, 200, 0, 255});
    const u32 used = GXEndDisplayList();
    GXDrawDone();
    EXPECT_EQ(Rgb(20, 20), 0u);            // recording draws nothing
    GXCallDisplayList(list, used);
    GXDrawDone();
    EXPECT_EQ(Rgb(20, 20), Pack(0, 200, 0));
}

TEST(GxDisplayList, DebugFontTextPass)
{
    // The debug text path: a 128 x 128 C4 font sheet (mipmap flag set, LOD pinned to 1.0 with
    // nearest filters, so only the base level is read), an RGB5A3 palette with white ink,
    // coordinates from generation source 12, alpha compare greater 220, a recorded glyph quad.
    alignas(32) static u8 sheet[8192];
    std::memset(sheet, 0, sizeof sheet);
    const int glyph = 65 - 32;                                 // 'A': column 1, row 2 of the sheet
    for (int i = 0; i < 32; ++i) sheet[glyph * 32 + i] = (i % 4 == 1) ? 0xFF : 0x00;   // two ink columns per row
    alignas(32) static u8 pal[32];
    std::memset(pal, 0, sizeof pal);
    pal[30] = 0x7F; pal[31] = 0xFF;
    GXTexObj tex;
    GXTlutObj tlut;
    GXInitTexObjCI(&tex, sheet, 128, 128, GX_TF_C4, GX_CLAMP, GX_CLAMP, GX_TRUE, GX_TLUT0);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 1.0f, 1.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXInitTlutObj(&tlut, pal, GX_TL_RGB5A3, 16);

    Setup2D();
    GXHostClearEfb(0xFF204060u, 0xFFFFFF);
    GXLoadTlut(&tlut, GX_TLUT0);
    GXLoadTexObj(&tex, GX_TEXMAP0);
    TextFormat();
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEXCOORD0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetAlphaCompare(GX_GREATER, 220, GX_AOP_AND, GX_LEQUAL, 255);
    const f32 s0 = 8 * 1 / 128.0f, s1 = (8 * 1 + 8) / 128.0f, t0 = 8 * 2 / 128.0f, t1 = (8 * 2 + 8) / 128.0f;
    alignas(32) static u8 list[192];
    GXBeginDisplayList(list, sizeof list);
    GXBegin(GX_QUADS, GX_VTXFMT1, 4);
    const f32 x = 100, y = 100, sz = 32;     // drawn 4x: each texel is 4 x 4 pixels
    GXPosition3f32(x, y - sz, -1); GXColor4u8(255, 255, 0, 255); GXTexCoord2f32(s0, t0);
    GXPosition3f32(x + sz, y - sz, -1); GXColor4u8(255, 255, 0, 255); GXTexCoord2f32(s1, t0);
    GXPosition3f32(x + sz, y, -1); GXColor4u8(255, 255, 0, 255); GXTexCoord2f32(s1, t1);
    GXPosition3f32(x, y, -1); GXColor4u8(255, 255, 0, 255); GXTexCoord2f32(s0, t1);
    GXEnd();
    const u32 used = GXEndDisplayList();
    ASSERT_GT(used, 0u);
    GXCallDisplayList(list, used);
    // texel columns 2 and 3 of each row are ink (byte 1 of the row); pixel x 100 + 4 * 2 + 1
    EXPECT_EQ(Rgb(109, 70), Pack(255, 255, 0));       // ink, tinted by the vertex colour
    EXPECT_EQ(Rgb(101, 70), Pack(0x20, 0x40, 0x60));  // background: alpha 0 fails the test
    EXPECT_EQ(Rgb(125, 70), Pack(0x20, 0x40, 0x60));
}

TEST(GxDisplayList, RandomBytesNeverCrash)
{
    // Lists of random bytes with direct attributes only: whatever the bytes say (counts,
    // NaN or huge floats, unknown commands), the executor stops or draws, within the buffer.
    Setup2D();
    TextFormat();
    u32 seed = 99;
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return u8(seed >> 16); };
    testing::internal::CaptureStderr();
    for (int run = 0; run < 200; ++run) {
        std::vector<u8> list(1 + rnd() % 200);
        for (u8& b : list) b = rnd();
        if (run % 3 == 0) { list[0] = u8(0x80 | (rnd() & 0x38) | 1); }   // a draw command of format 1
        GXCallDisplayList(list.data(), u32(list.size()));
        // a valid draw with garbage floats: 4 vertices of 24 bytes
        std::vector<u8> quad(3 + 96);
        quad[0] = 0x81; quad[1] = 0; quad[2] = 4;
        for (size_t i = 3; i < quad.size(); ++i) quad[i] = rnd();
        GXCallDisplayList(quad.data(), u32(quad.size()));
    }
    GXHostStats s;
    GXHostGetStats(&s);                 // runs everything queued
    testing::internal::GetCapturedStderr();
    EXPECT_GT(s.vertices, 0u);
}
