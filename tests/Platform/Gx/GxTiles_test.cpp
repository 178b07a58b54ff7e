// The rasteriser cuts the screen into tiles drawn on several threads: triangles crossing tile
// edges and corners cover each pixel once, and any thread count gives the same frame.
#include "Support/GxDraw.h"
#include <algorithm>
#include <limits>
#include <vector>

using namespace gxtest;

namespace {

u32 seed = 1;
f32 Rnd()
{
    seed = seed * 1664525u + 1013904223u;
    return f32(seed >> 8) / f32(1 << 24);
}

void TileTri(f32 x0, f32 y0, f32 x1, f32 y1, f32 x2, f32 y2, f32 d, GXColor c)
{
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(x0, y0, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x1, y1, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x2, y2, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXEnd();
}

// Triangles of every size, many with corners on tile edges, under the depth and blend modes
// that take different paths (early depth with and without update, other compares, blending).
void DrawMixedScene()
{
    seed = 7;
    auto tri = [](f32 size, f32 d) {
        const f32 cx = -40 + Rnd() * 720, cy = -40 + Rnd() * 560;
        auto snap = [](f32 v) { return Rnd() < 0.3f ? f32(int(v / 32) * 32) : v; };   // some on tile edges
        TileTri(snap(cx + (Rnd() - 0.5f) * size), snap(cy + (Rnd() - 0.5f) * size), snap(cx + (Rnd() - 0.5f) * size),
            snap(cy + (Rnd() - 0.5f) * size), snap(cx + (Rnd() - 0.5f) * size), snap(cy + (Rnd() - 0.5f) * size), d,
            GXColor{u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255)});
    };
    GXSetScissor(5, 3, 611, 470);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    for (int i = 0; i < 400; ++i) tri(i % 4 == 0 ? 150.0f : 20.0f, 1 + Rnd() * 98);
    for (int i = 0; i < 6; ++i) tri(1200.0f, 1 + Rnd() * 98);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    for (int i = 0; i < 60; ++i) tri(100.0f, 1 + Rnd() * 98);
    GXSetZMode(GX_TRUE, GX_GREATER, GX_TRUE);
    for (int i = 0; i < 60; ++i) tri(100.0f, 1 + Rnd() * 98);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY);
    for (int i = 0; i < 60; ++i) tri(100.0f, 1 + Rnd() * 98);
    GXDrawDone();
}

} // namespace

TEST(GxTiles, AnyThreadCountDrawsTheSameFrame)
{
    std::vector<u32> frames[3];
    const u32 counts[3] = {1, 3, 8};
    for (int k = 0; k < 3; ++k) {
        Setup2D();
        GXHostSetThreads(counts[k]);
        DrawMixedScene();
        frames[k] = ReadFrame(true);
    }
    GXHostSetThreads(1);
    size_t drawn = 0;
    for (size_t i = 0; i < frames[0].size(); i += 2) drawn += frames[0][i] != 0xFF000000u;
    EXPECT_GT(drawn, frames[0].size() / 4);       // the scene covers much of the screen
    EXPECT_TRUE(frames[0] == frames[1]);
    EXPECT_TRUE(frames[0] == frames[2]);
}

TEST(GxTiles, FanAroundTileCornersCoversEachPixelOnce)
{
    // A fan of thin and wide triangles meeting at a tile corner and with vertices on tile
    // edges, added together: every pixel inside is hit exactly once, on one thread or four.
    for (u32 threads : {1u, 4u}) {
        Setup2D();
        GXHostSetThreads(threads);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_COPY);
        const f32 cx = 192, cy = 160;                 // a corner of the tile grid
        const f32 ring[][2] = {{64, 32}, {192, 33.5f}, {320, 32}, {321, 160}, {320, 288}, {192, 287.25f},
                               {64, 288}, {63.5f, 160}};
        const int n = int(sizeof ring / sizeof ring[0]);
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            TileTri(cx, cy, ring[i][0], ring[i][1], ring[j][0], ring[j][1], 1, GXColor{1, 1, 1, 255});
        }
        GXDrawDone();
        u32 covered = 0;
        for (u32 y = 24; y < 296; ++y)
            for (u32 x = 56; x < 330; ++x) {
                const u32 v = Rgb(x, y) & 255;
                ASSERT_LE(v, 1u) << x << "," << y << " threads " << threads;
                covered += v;
            }
        // the octagon's area (65,440), within a pixel row around its boundary
        EXPECT_NEAR(double(covered), 65440.0, 600.0) << "threads " << threads;
        for (u32 y = 150; y < 170; ++y)
            for (u32 x = 180; x < 200; ++x) ASSERT_EQ(Rgb(x, y), Pack(1, 1, 1)) << x << "," << y;
    }
    GXHostSetThreads(1);
}

TEST(GxTiles, TrianglesBehindTheDrawnDepthAreHiddenUntilADepthWriteMovesIt)
{
    // The rasteriser skips a less-equal triangle that lies behind every stored depth of the
    // blocks it touches; a later write that pushes the depth back (a greater test) must let
    // the next triangle through, and an equal depth still passes.
    Setup2D();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(0, 0, 128, 64, 10, GXColor{255, 0, 0, 255});          // near
    Rect(8, 8, 40, 40, 50, GXColor{0, 255, 0, 255});           // behind: hidden
    EXPECT_EQ(Rgb(20, 20), Pack(255, 0, 0));
    GXSetZMode(GX_TRUE, GX_GREATER, GX_TRUE);
    Rect(64, 0, 128, 64, 90, GXColor{0, 0, 255, 255});         // pushes the right half back
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(70, 8, 100, 40, 50, GXColor{0, 255, 0, 255});         // now in front there
    Rect(8, 44, 40, 60, 10, GXColor{255, 255, 0, 255});        // same depth as the near one
    EXPECT_EQ(Rgb(20, 20), Pack(255, 0, 0));
    EXPECT_EQ(Rgb(80, 20), Pack(0, 255, 0));
    EXPECT_EQ(Rgb(110, 20), Pack(0, 0, 255));
    EXPECT_EQ(Rgb(20, 50), Pack(255, 255, 0));
}

namespace {

// Strips of triangles indexed into float and colour arrays (the form the mesh drawing uses),
// drawn and copied to the video buffer with clear, several frames in a row.
struct IndexedScene {
    std::vector<f32> pos;
    std::vector<u8> clr;
    IndexedScene()
    {
        seed = 11;
        for (int v = 0; v < 256; ++v) {
            pos.push_back(-20 + Rnd() * 680); pos.push_back(-20 + Rnd() * 520); pos.push_back(-(1 + Rnd() * 98));
            for (int k = 0; k < 4; ++k) clr.push_back(u8(Rnd() * 255));
        }
    }
    // setThreads: the thread count is set before each frame; otherwise only before the first
    std::vector<u8> Frames(u32 threadsFirst, u32 threadsAfter, int frames, bool setThreads = true, int strips = 60)
    {
        Setup2D();
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
        GXSetArray(GX_VA_POS, pos.data(), 12);
        GXSetArray(GX_VA_CLR0, clr.data(), 4);
        GXSetDispCopySrc(0, 0, 640, 480);
        GXSetDispCopyDst(640, 480);
        GXSetDispCopyYScale(1.0f);
        GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        // each frame copied to its own buffer, so nothing but recording comes between frames
        std::vector<u8> out(size_t(frames) * 640 * 480 * 2);
        for (int f = 0; f < frames; ++f) {
            if (f == 0 || setThreads) GXHostSetThreads(f == 0 ? threadsFirst : threadsAfter);
            for (int s = 0; s < strips; ++s) {
                GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 12);
                for (int v = 0; v < 12; ++v) {
                    const u8 i = u8((s * 37 + v * 5 + f * 3) & 255);
                    GXPosition1x8(i);
                    GXColor1x8(i);
                }
                GXEnd();
            }
            GXCopyDisp(out.data() + size_t(f) * 640 * 480 * 2, GX_TRUE);
        }
        GXHostSetThreads(1);
        return out;
    }
};

} // namespace

TEST(GxTiles, FramesCopiedOnSeveralThreadsMatchOneThread)
{
    // Frame after frame, with the thread count changed between frames: the copies match the
    // one-thread frames byte for byte.
    IndexedScene scene;
    const std::vector<u8> one = scene.Frames(1, 1, 4);
    size_t lit = 0;
    for (size_t i = 0; i < one.size(); i += 2) lit += one[i] > 16;
    EXPECT_GT(lit, one.size() / 8);               // the strips cover much of each frame
    for (const auto& [first, after] : {std::pair{4u, 4u}, std::pair{1u, 3u}, std::pair{8u, 2u}})
        EXPECT_TRUE(scene.Frames(first, after, 4) == one) << first << " then " << after << " threads";
}

TEST(GxTiles, PrimitivesSetUpWhileTheFrameIsRecordedDrawTheSameFrames)
{
    // Frames drawn back to back on several threads: the workers looking out for the next frame
    // set up the primitives recorded so far. Whether they get to any depends on the machine's
    // timing, so runs of short frames are drawn until some were (or a bound), each matching one
    // thread.
    IndexedScene scene;
    const std::vector<u8> one = scene.Frames(1, 1, 8, false, 16);
    GXHostResetStats();
    GXHostStats s{};
    for (int run = 0; run < 20 && s.primitivesEarly == 0; ++run) {
        ASSERT_TRUE(scene.Frames(4, 4, 8, false, 16) == one) << "run " << run;
        GXHostGetStats(&s);
    }
    EXPECT_LE(s.primitivesEarly, u64(20 * 8 * 16));
}

namespace {

// Opaque triangles with few distinct depths (ties), some with alpha 0 failing the alpha test
// after their depth is written, triangles without depth test inside the runs, a change of
// snapshot inside a run, blending and late depth between runs.
void DrawOpaqueScene()
{
    seed = 11;
    auto tri = [](f32 size, f32 d, u8 alpha) {
        const f32 cx = -40 + Rnd() * 720, cy = -40 + Rnd() * 560;
        const f32 x0 = cx + (Rnd() - 0.5f) * size, y0 = cy + (Rnd() - 0.5f) * size, x1 = cx + (Rnd() - 0.5f) * size;
        const f32 y1 = cy + (Rnd() - 0.5f) * size, x2 = cx + (Rnd() - 0.5f) * size, y2 = cy + (Rnd() - 0.5f) * size;
        TileTri(x0, y0, x1, y1, x2, y2, d, GXColor{u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), alpha});
    };
    auto depth = [] { return 10.0f + f32(int(Rnd() * 4)) * 20.0f; };
    auto alpha = [] { return Rnd() < 0.25f ? u8(0) : u8(1 + Rnd() * 254); };
    Rect(0, 0, 640, 480, 99, GXColor{20, 30, 40, 255});   // no depth test: a background
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
    for (int i = 0; i < 300; ++i) {
        if (i % 50 == 49) {
            GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
            tri(120.0f, 0.0f, 255);
            GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        }
        if (i == 150) GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        if (i == 200) GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
        tri(i % 5 == 0 ? 400.0f : 90.0f, depth(), alpha());
    }
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY);
    for (int i = 0; i < 20; ++i) tri(100.0f, depth(), u8(Rnd() * 255));
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetZCompLoc(GX_FALSE);
    for (int i = 0; i < 40; ++i) tri(100.0f, depth(), alpha());
    GXSetZCompLoc(GX_TRUE);
    for (int i = 0; i < 100; ++i) tri(150.0f, depth(), alpha());
    GXDrawDone();
}

} // namespace

TEST(GxTiles, OpaqueRunsDrawnDepthFirstGiveTheSameFrame)
{
    std::vector<u32> frames[4];
    u64 shaded[4] = {};
    for (int k = 0; k < 4; ++k) {
        Setup2D();
        GXHostSetThreads(k & 1 ? 3 : 1);
        GXHostSetDeferredRuns(k >= 2);
        GXHostResetStats();
        DrawOpaqueScene();
        GXHostStats st;
        GXHostGetStats(&st);
        shaded[k] = st.pixelsShaded;
        frames[k] = ReadFrame(true);
    }
    GXHostSetThreads(1);
    GXHostSetDeferredRuns(true);
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(frames[0] == frames[k]) << "case " << k;
    EXPECT_LT(shaded[2], shaded[0]);    // less of the overdraw is shaded
}

TEST(GxTiles, OpaqueRunKeepsTheColourOfTheLastPassingTriangle)
{
    struct Step { GXBool z; GXColor c; f32 d; };
    struct Case { const char* name; Step steps[3]; int n; u32 rgb; u32 depth; };
    const GXColor red{255, 0, 0, 255}, green{0, 255, 0, 255}, clear{0, 255, 0, 0}, blue{0, 0, 255, 255};
    const Case cases[] = {
        {"equal depth: the later", {{GX_TRUE, red, 50}, {GX_TRUE, green, 50}}, 2, Pack(0, 255, 0), 0},
        {"alpha 0 in front: the one behind", {{GX_TRUE, red, 50}, {GX_TRUE, clear, 40}, {GX_TRUE, blue, 45}}, 3, Pack(255, 0, 0), 40},
        {"without depth test: over", {{GX_TRUE, red, 10}, {GX_FALSE, green, 90}, {GX_TRUE, blue, 20}}, 3, Pack(0, 255, 0), 10},
    };
    for (const Case& c : cases) {
        Setup2D();
        GXSetZCompLoc(GX_TRUE);
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_LEQUAL, 255);
        for (int i = 0; i < c.n; ++i) {
            GXSetZMode(c.steps[i].z, GX_LEQUAL, c.steps[i].z);
            Rect(100, 100, 300, 200, c.steps[i].d, c.steps[i].c);
        }
        GXDrawDone();
        EXPECT_EQ(Rgb(150, 150), c.rgb) << c.name;
        if (c.depth) {
            EXPECT_NEAR(double(GXHostReadDepth(150, 150)), c.depth / 100.0 * 16777215.0, 2.0) << c.name;
        }
    }
}

namespace FusedShadingCases {

// The combiner settings shading has fused loops for. Lit: stage 0 register colour 0 plus the
// vertex colour (its alpha the vertex's), stage 1 the texture times that times 2 (alpha:
// times the texture's) or, untextured, that times 2 (alpha: times a constant); with fog, a
// stage 2 blending register colour 1 in by the vertex alpha. Modulate: one stage, the texture
// times the vertex colour times 2, the alpha a constant times 2 or the texture's times the
// vertex's. Vertex: one stage, the vertex colour times 2. Two channels: stage 0 register
// colour 0 plus the second vertex colour (alpha its), then optionally the first vertex colour
// times that (alpha times a constant), that times 2 (alpha times a constant), optionally the
// texture times that, and the fog stage by the first vertex alpha.
enum Kind { kLitTextured, kLitPlain, kLitFog, kModulateKonst, kModulateTexA, kVertex, kTwo, kTwoRas, kTwoTex, kTwoRasTex };

// How the pixels reach the frame buffer: replaced, or blended and masked in the general write.
enum Write { kReplace, kBlendAlpha, kBlendColours, kSubtract, kMasked, kRgba6 };

void SetWrite(Write w)
{
    switch (w) {
    case kReplace: break;
    case kBlendAlpha: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); break;
    case kBlendColours: GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_INVSRCCLR, GX_LO_CLEAR); break;
    case kSubtract: GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); break;
    case kMasked:
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_DSTALPHA, GX_LO_CLEAR);
        GXSetAlphaUpdate(GX_FALSE);
        break;
    case kRgba6:
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_SRCALPHA, GX_LO_CLEAR);
        GXSetDstAlpha(GX_TRUE, 77);
        break;
    }
}

// persp: the triangles in a perspective, each corner at its own distance (1/w varies over
// them), else in pixel coordinates at one depth. flat: each triangle's corners one colour.
void DrawLitScene(Kind kind, GXColorS10 c0, Write write, bool persp, bool flat)
{
    alignas(32) static u8 tex[64 * 64 * 4 * 2];
    seed = 11;
    for (u8& v : tex) v = u8(Rnd() * 256);
    GXTexObj obj;
    GXInitTexObj(&obj, tex, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_TRUE);
    GXInitTexObjLOD(&obj, GX_LIN_MIP_NEAR, GX_LINEAR, 0, 6, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    const bool two = kind >= kTwo;
    if (two) GXSetVtxDesc(GX_VA_CLR1, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTevColorS10(GX_TEVREG0, c0);
    GXSetTevColorS10(GX_TEVREG1, GXColorS10{s16(c0.b), s16(c0.r), s16(c0.g), 0});
    GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, 173});
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K0_A);
    auto ops = [](GXTevStageID s, GXTevScale cs, GXTevScale as) {
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, cs, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, as, GX_TRUE, GX_TEVPREV);
    };
    if (two) {
        GXSetNumChans(2);
        GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
        const bool ras = kind == kTwoRas || kind == kTwoRasTex, textured = kind == kTwoTex || kind == kTwoRasTex;
        int s = 0;
        auto stage = [&](GXTexCoordID tc, GXTexMapID map, GXChannelID ch) {
            const GXTevStageID id = GXTevStageID(GX_TEVSTAGE0 + s++);
            GXSetTevOrder(id, tc, map, ch);
            return id;
        };
        GXTevStageID id = stage(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
        GXSetTevColorIn(id, GX_CC_C0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(id, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        ops(id, GX_CS_SCALE_1, GX_CS_SCALE_1);
        if (ras) {
            id = stage(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevColorIn(id, GX_CC_ZERO, GX_CC_RASC, GX_CC_CPREV, GX_CC_ZERO);
            GXSetTevAlphaIn(id, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO);
            ops(id, GX_CS_SCALE_1, GX_CS_SCALE_1);
        }
        id = stage(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        GXSetTevKAlphaSel(id, GX_TEV_KASEL_K0_A);
        GXSetTevColorIn(id, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevAlphaIn(id, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO);
        ops(id, GX_CS_SCALE_2, GX_CS_SCALE_1);
        if (textured) {
            id = stage(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
            GXSetTevColorIn(id, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO);
            GXSetTevAlphaIn(id, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
            ops(id, GX_CS_SCALE_1, GX_CS_SCALE_1);
        }
        id = stage(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(id, GX_CC_C1, GX_CC_CPREV, GX_CC_RASA, GX_CC_ZERO);
        GXSetTevAlphaIn(id, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        ops(id, GX_CS_SCALE_1, GX_CS_SCALE_1);
        GXSetNumTevStages(u8(s));
    } else if (kind == kModulateKonst || kind == kModulateTexA || kind == kVertex) {
        GXSetNumTevStages(1);
        const bool textured = kind != kVertex;
        GXSetTevOrder(GX_TEVSTAGE0, textured ? GX_TEXCOORD0 : GX_TEXCOORD_NULL, textured ? GX_TEXMAP0 : GX_TEXMAP_NULL,
                      GX_COLOR0A0);
        if (textured) GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        else GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        if (kind == kModulateKonst) GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
        else if (kind == kModulateTexA) GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        else GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        ops(GX_TEVSTAGE0, GX_CS_SCALE_2, kind == kModulateTexA ? GX_CS_SCALE_1 : GX_CS_SCALE_2);
    } else {
        GXSetNumTevStages(kind == kLitFog ? 3 : 2);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_C0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        ops(GX_TEVSTAGE0, GX_CS_SCALE_1, GX_CS_SCALE_1);
        if (kind != kLitPlain) {
            GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
            GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO);
            GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
        } else {
            GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
            GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
            GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO);
        }
        ops(GX_TEVSTAGE1, GX_CS_SCALE_2, GX_CS_SCALE_1);
        if (kind == kLitFog) {
            GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_C1, GX_CC_CPREV, GX_CC_RASA, GX_CC_ZERO);
            GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
            ops(GX_TEVSTAGE2, GX_CS_SCALE_1, GX_CS_SCALE_1);
        }
    }
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    if (persp) PerspectiveProjection(1000.0f);
    auto tri = [two, persp, flat](f32 size) {
        const f32 cx = -40 + Rnd() * 720, cy = -40 + Rnd() * 560, d = 1 + Rnd() * 98, st = 0.05f + Rnd() * 8.0f;
        const u32 one = seed;
        GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
        for (int v = 0; v < 3; ++v) {
            const f32 x = cx + (Rnd() - 0.5f) * size, y = cy + (Rnd() - 0.5f) * size;
            if (persp) {
                // the same place on the screen, 2 .. 60 units away
                const f32 z = 2.0f + (d + Rnd() * 60.0f) * 0.36f, t = 0.57735f * z;
                GXPosition3f32((x - 320.0f) / 320.0f * t * (4.0f / 3.0f), (240.0f - y) / 240.0f * t, -z);
            } else {
                GXPosition3f32(x, y, -d);
            }
            const u32 next = seed;
            if (flat) seed = one;    // the same colours at each corner
            GXColor4u8(u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255));
            if (two) GXColor4u8(u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255));
            if (flat) seed = next;
            GXTexCoord2f32(Rnd() * st, Rnd() * st);
        }
        GXEnd();
    };
    for (int i = 0; i < 300; ++i) tri(i % 3 == 0 ? 200.0f : 30.0f);
    // then over what is there: blended, masked, without depth, in the other pixel format
    SetWrite(write);
    if (write != kReplace) GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    for (int i = 0; i < 100; ++i) tri(i % 3 == 0 ? 200.0f : 30.0f);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetAlphaCompare(GX_GREATER, 60, GX_AOP_AND, GX_ALWAYS, 0);
    for (int i = 0; i < 100; ++i) tri(120.0f);
    // the depth tested after the alpha test, with other compares
    GXSetZCompLoc(GX_FALSE);
    for (int i = 0; i < 60; ++i) tri(120.0f);
    GXSetZMode(GX_TRUE, GX_GREATER, GX_FALSE);
    for (int i = 0; i < 30; ++i) tri(120.0f);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetDstAlpha(GX_FALSE, 0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXDrawDone();
}

} // namespace FusedShadingCases

TEST(GxTiles, FusedShadingLoopsMatchTheGeneralSteps)
{
    // Each fused shape, with register colours in and out of the byte range, under each way of
    // writing, flat and in perspective, with colours varying over the triangles or not, drawn by
    // the fused loops and by the general steps: the same frame bit for bit.
    using namespace FusedShadingCases;
    struct Case { const char* name; Kind kind; GXColorS10 c0; Write write; bool persp = false, flat = false; };
    const Case cases[] = {
        {"textured", kLitTextured, {40, 0, 200, 0}, kReplace},
        {"textured, register outside a byte", kLitTextured, {300, -20, 1023, 0}, kReplace},
        {"untextured", kLitPlain, {10, 90, 0, 0}, kReplace},
        {"untextured, register outside a byte", kLitPlain, {-300, 511, -1, 0}, kReplace},
        {"fog", kLitFog, {40, 0, 200, 0}, kReplace},
        {"fog, register outside a byte", kLitFog, {300, -20, 1023, 0}, kBlendAlpha},
        {"modulate, constant alpha", kModulateKonst, {0, 0, 0, 0}, kReplace},
        {"modulate, texture alpha", kModulateTexA, {0, 0, 0, 0}, kBlendAlpha},
        {"vertex colour, blended by alpha", kVertex, {0, 0, 0, 0}, kBlendAlpha},
        {"vertex colour, blended by colours", kVertex, {0, 0, 0, 0}, kBlendColours},
        {"vertex colour, subtracted", kVertex, {0, 0, 0, 0}, kSubtract},
        {"vertex colour, alpha kept", kVertex, {0, 0, 0, 0}, kMasked},
        {"textured, six-bit pixels", kLitTextured, {40, 0, 200, 0}, kRgba6},
        {"modulate, six-bit pixels", kModulateKonst, {0, 0, 0, 0}, kRgba6},
        {"two channels", kTwo, {40, 0, 200, 0}, kReplace},
        {"two channels, multiplied", kTwoRas, {300, -20, 1023, 0}, kReplace},
        {"two channels, textured", kTwoTex, {40, 0, 200, 0}, kBlendAlpha},
        {"two channels, multiplied and textured", kTwoRasTex, {40, 0, 200, 0}, kReplace},
        {"two channels, multiplied and textured, register outside a byte", kTwoRasTex, {-300, 511, -1, 0}, kReplace},
        {"two channels, multiplied and textured, six-bit pixels", kTwoRasTex, {40, 0, 200, 0}, kRgba6},
        {"untextured, blended by alpha", kLitPlain, {10, 90, 0, 0}, kBlendAlpha},
        {"two channels, subtracted", kTwo, {40, 0, 200, 0}, kSubtract},
        {"untextured, in perspective", kLitPlain, {10, 90, 0, 0}, kReplace, true},
        {"untextured, in perspective, blended by alpha", kLitPlain, {-300, 511, -1, 0}, kBlendAlpha, true},
        {"vertex colour, in perspective, alpha kept", kVertex, {0, 0, 0, 0}, kMasked, true},
        {"two channels, in perspective", kTwo, {40, 0, 200, 0}, kReplace, true},
        {"two channels, multiplied, in perspective, six-bit pixels", kTwoRas, {300, -20, 1023, 0}, kRgba6, true},
        {"textured, in perspective", kLitTextured, {40, 0, 200, 0}, kReplace, true},
        {"fog, in perspective, blended by alpha", kLitFog, {40, 0, 200, 0}, kBlendAlpha, true},
        {"modulate, texture alpha, in perspective", kModulateTexA, {0, 0, 0, 0}, kReplace, true},
        {"two channels, multiplied and textured, in perspective", kTwoRasTex, {40, 0, 200, 0}, kReplace, true},
        {"vertex colour, flat, blended by alpha", kVertex, {0, 0, 0, 0}, kBlendAlpha, false, true},
        {"vertex colour, flat, six-bit pixels", kVertex, {0, 0, 0, 0}, kRgba6, false, true},
        {"untextured, flat", kLitPlain, {-300, 511, -1, 0}, kReplace, false, true},
        {"two channels, multiplied, flat", kTwoRas, {300, -20, 1023, 0}, kBlendAlpha, false, true},
        {"untextured, flat colours in perspective", kLitPlain, {10, 90, 0, 0}, kReplace, true, true},
    };
    for (const Case& c : cases) {
        std::vector<u32> frames[2];
        for (int k = 0; k < 2; ++k) {
            Setup2D();
            GXHostSetFusedShading(k == 0);
            DrawLitScene(c.kind, c.c0, c.write, c.persp, c.flat);
            frames[k] = ReadFrame();
        }
        GXHostSetFusedShading(true);
        size_t drawn = 0;
        for (u32 v : frames[0]) drawn += (v & 0xFFFFFFu) != 0;
        EXPECT_GT(drawn, frames[0].size() / 4) << c.name;
        EXPECT_EQ(FrameDifferences(frames[0], frames[1]), 0u) << c.name;
    }
}

namespace {

// Layers of triangles over each other, drawn near to far and far to near, under the modes
// that decide what coarse depth may skip: less and less-equal with and without depth write,
// other compares writing depth back, writes without a test, the alpha test before and after
// depth, and blending.
void DrawLayeredScene()
{
    seed = 23;
    auto tri = [](f32 size, f32 d, u8 alpha) {
        const f32 cx = Rnd() * 640, cy = Rnd() * 480;
        TileTri(cx + (Rnd() - 0.5f) * size, cy + (Rnd() - 0.5f) * size, cx + (Rnd() - 0.5f) * size,
            cy + (Rnd() - 0.5f) * size, cx + (Rnd() - 0.5f) * size, cy + (Rnd() - 0.5f) * size, d,
            GXColor{u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), alpha});
    };
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(0, 0, 640, 480, 60, GXColor{20, 30, 40, 255});
    for (int layer = 0; layer < 24; ++layer) {
        switch (layer % 8) {
        case 0: GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE); break;
        case 1: GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE); break;
        case 2: GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); break;
        case 3: GXSetZMode(GX_TRUE, GX_GREATER, GX_TRUE); break;
        case 4: GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE); break;
        case 5:
            GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
            GXSetZCompLoc(GX_FALSE);
            GXSetAlphaCompare(GX_GREATER, 128, GX_AOP_AND, GX_ALWAYS, 0);
            break;
        case 6:
            GXSetZCompLoc(GX_TRUE);
            GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
            GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY);
            break;
        default: GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY); GXSetZMode(GX_TRUE, GX_EQUAL, GX_TRUE); break;
        }
        // near to far in even layers, far to near in odd ones, some at the depth drawn before
        for (int i = 0; i < 40; ++i) {
            const f32 d = layer & 1 ? 90.0f - f32(i) * 2 : 10.0f + f32(i) * 2;
            tri(i % 6 == 0 ? 300.0f : 80.0f, Rnd() < 0.1f ? 60.0f : d, u8(Rnd() * 255));
        }
    }
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXDrawDone();
}

// Triangles whose depth slopes across them, gently and steeply, each way, drawn over a sloped
// ground and over each other, many partly or wholly behind what is there: the blocks coarse
// depth may leave out depend on the slope's direction at each block's corners.
void DrawSlantedScene()
{
    seed = 29;
    auto tri = [](f32 size, f32 d, f32 slope, u8 alpha) {
        const f32 cx = -40 + Rnd() * 720, cy = -40 + Rnd() * 560;
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (int v = 0; v < 3; ++v) {
            const f32 dx = (Rnd() - 0.5f) * size, dy = (Rnd() - 0.5f) * size;
            const f32 z = std::clamp(d + (dx * (Rnd() - 0.5f) + dy * (Rnd() - 0.5f)) * slope, 0.5f, 99.5f);
            GXPosition3f32(cx + dx, cy + dy, -z);
            GXColor4u8(u8(Rnd() * 255), u8(Rnd() * 255), u8(Rnd() * 255), alpha);
        }
        GXEnd();
    };
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, -20); GXColor4u8(20, 30, 40, 255);
    GXPosition3f32(640, 0, -90); GXColor4u8(20, 30, 40, 255);
    GXPosition3f32(640, 480, -60); GXColor4u8(20, 30, 40, 255);
    GXPosition3f32(0, 480, -35); GXColor4u8(20, 30, 40, 255);
    GXEnd();
    for (int layer = 0; layer < 12; ++layer) {
        switch (layer % 4) {
        case 0: GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE); break;
        case 1: GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0); break;
        case 2: GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0); GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); break;
        default: GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE); break;
        }
        // near to far in even layers, far to near in odd ones; slopes from flat to a depth
        // range a pixel
        for (int i = 0; i < 60; ++i) {
            const f32 d = layer & 1 ? 95.0f - f32(i) * 1.5f : 5.0f + f32(i) * 1.5f;
            const f32 slope = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 0.3f : 3.0f;
            tri(i % 7 == 0 ? 260.0f : 70.0f, d, slope, u8(Rnd() * 255));
        }
    }
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXDrawDone();
}

} // namespace

TEST(GxTiles, TileShortcutsMatchThePlainSteps)
{
    // Each scene drawn with the tiles' shortcuts (triangles behind the stored depth skipped,
    // deferred runs' pixels picked in one pass) and with the plain steps, on one thread and on three: the same colour and
    // depth bit for bit.
    struct Case { const char* name; void (*draw)(); bool deferred; };
    const Case cases[] = {
        {"mixed sizes and modes", DrawMixedScene, true},
        {"mixed sizes and modes, drawn in turn", DrawMixedScene, false},
        {"opaque runs with the alpha test", DrawOpaqueScene, true},
        {"layers in every depth mode", DrawLayeredScene, true},
        {"layers in every depth mode, drawn in turn", DrawLayeredScene, false},
        {"sloped depth over sloped depth", DrawSlantedScene, true},
        {"sloped depth over sloped depth, drawn in turn", DrawSlantedScene, false},
    };
    for (const Case& c : cases) {
        std::vector<u32> frames[3];
        for (int k = 0; k < 3; ++k) {
            Setup2D();
            GXHostSetThreads(k == 2 ? 3 : 1);
            GXHostSetDeferredRuns(c.deferred);
            GXHostSetTileShortcuts(k != 1);
            c.draw();
            frames[k] = ReadFrame(true);
        }
        GXHostSetThreads(1);
        GXHostSetDeferredRuns(true);
        GXHostSetTileShortcuts(true);
        size_t drawn = 0;
        for (size_t i = 0; i < frames[1].size(); i += 2) drawn += frames[1][i] != 0xFF000000u;
        EXPECT_GT(drawn, frames[1].size() / 4) << c.name;
        for (int k : {0, 2}) {
            EXPECT_EQ(FrameDifferences(frames[k], frames[1]), 0u) << c.name << (k == 2 ? ", three threads" : "");
        }
    }
}

namespace {

// A ground in perspective from the near plane to the far distance, and triangles of every
// size over it, textured from a w x h texture (mipmapped where minF says so) with the given
// sampler. proj: the
// coordinates from the positions through a 3 x 4 texture matrix (divided per pixel), else
// given per vertex.
void DrawMipmappedScene(u16 w, u16 h, GXTexFilter minF, GXTexFilter magF, GXTexWrapMode ws, GXTexWrapMode wt, f32 bias,
                        f32 minLod, f32 maxLod, bool proj)
{
    alignas(32) static u8 tex[64 * 64 * 4 * 2];
    seed = 31;
    for (u8& v : tex) v = u8(Rnd() * 256);
    GXTexObj obj;
    const bool mip = minF != GX_NEAR && minF != GX_LINEAR;
    GXInitTexObj(&obj, tex, w, h, GX_TF_RGBA8, ws, wt, mip ? GX_TRUE : GX_FALSE);
    GXInitTexObjLOD(&obj, minF, magF, minLod, maxLod, bias, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    TexturedVertices();
    if (proj) {
        Mtx m = {{0.21f, 0.0f, 0.03f, 0.4f}, {0.0f, 0.05f, 0.19f, -0.3f}, {0.0f, 0.0f, -0.011f, 1.0f}};
        GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    } else {
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    }
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    PerspectiveProjection(1000.0f);
    auto vertex = [](f32 x, f32 y, f32 z, f32 s, f32 t) {
        GXPosition3f32(x, y, z);
        GXTexCoord2f32(s, t);
    };
    // the ground: strips of quads, each farther and wider
    for (int row = 0; row < 24; ++row) {
        const f32 z0 = -1.5f - f32(row) * f32(row) * 0.9f, z1 = -1.5f - f32(row + 1) * f32(row + 1) * 0.9f;
        GXBegin(GX_TRIANGLES, GX_VTXFMT3, 6 * 8);
        for (int c = 0; c < 8; ++c) {
            const f32 x0 = (f32(c) - 4.0f) * 0.5f * (1.0f - z1), x1 = x0 + 0.5f * (1.0f - z1), y = -1.2f;
            const f32 k = 0.37f;
            vertex(x0, y, z0, x0 * k, z0 * k); vertex(x1, y, z0, x1 * k, z0 * k); vertex(x1, y, z1, x1 * k, z1 * k);
            vertex(x0, y, z0, x0 * k, z0 * k); vertex(x1, y, z1, x1 * k, z1 * k); vertex(x0, y, z1, x0 * k, z1 * k);
        }
        GXEnd();
    }
    // triangles at any slant over it, some far beyond the texture's edges
    for (int i = 0; i < 150; ++i) {
        const f32 z = -2.0f - Rnd() * 60.0f, size = (i % 4 == 0 ? 0.6f : 0.08f) * -z, st = 0.05f + Rnd() * 12.0f;
        const f32 cx = (Rnd() - 0.5f) * -z * 1.4f, cy = (Rnd() - 0.5f) * -z, off = i % 5 == 0 ? -3.0f + Rnd() * 6.0f : 0.0f;
        GXBegin(GX_TRIANGLES, GX_VTXFMT3, 3);
        for (int v = 0; v < 3; ++v)
            vertex(cx + (Rnd() - 0.5f) * size, cy + (Rnd() - 0.5f) * size, z - Rnd() * size, off + Rnd() * st, off + Rnd() * st);
        GXEnd();
    }
    GXDrawDone();
}

} // namespace

TEST(GxTiles, ANotANumberLevelOfDetailReadsTheFirstLevel)
{
    // A NaN bias makes every level of detail NaN: the first level is read with the minifying
    // filter, the picture of a bias that magnifies everywhere (both filters bilinear), on the
    // vector path (64 x 64) and the plain one (48 x 48 repeats).
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (u16 size : {u16(64), u16(48)})
        for (GXTexFilter minF : {GX_LIN_MIP_NEAR, GX_LIN_MIP_LIN}) {
            std::vector<u32> frames[2];
            for (int k = 0; k < 2; ++k) {
                Setup2D();
                DrawMipmappedScene(size, size, minF, GX_LINEAR, GX_REPEAT, GX_REPEAT, k == 0 ? nan : -100.0f, 0, 6, true);
                frames[k] = ReadFrame();
            }
            EXPECT_EQ(FrameDifferences(frames[0], frames[1]), 0u) << size << " " << minF;
        }
}

TEST(GxTiles, SamplerShortcutsMatchThePlainSteps)
{
    // Mipmapped sampling under each filter, wrap, level bias and clamp, with coordinates given
    // per vertex and divided per pixel: the same frame with the sampler's shortcuts and without.
    struct Case { const char* name; GXTexFilter minF, magF; GXTexWrapMode ws, wt; f32 bias, minLod, maxLod; bool proj; u16 w = 64, h = 64; };
    const Case cases[] = {
        {"linear in the nearest level, repeat", GX_LIN_MIP_NEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT, 0, 0, 6, false},
        {"linear in the nearest level, repeat, divided", GX_LIN_MIP_NEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT, 0, 0, 6, true},
        {"linear in the nearest level, clamp and mirror", GX_LIN_MIP_NEAR, GX_LINEAR, GX_CLAMP, GX_MIRROR, 0, 0, 6, true},
        {"linear in the nearest level, mirror and repeat", GX_LIN_MIP_NEAR, GX_NEAR, GX_MIRROR, GX_REPEAT, 0, 0, 6, false},
        {"biased sharper", GX_LIN_MIP_NEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT, -1.3f, 0, 6, true},
        {"biased blurrier", GX_LIN_MIP_NEAR, GX_LINEAR, GX_REPEAT, GX_CLAMP, 1.7f, 0, 6, true},
        {"levels 1 to 3 only", GX_LIN_MIP_NEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT, 0, 1, 3, true},
        {"levels 2.5 to 4.5", GX_LIN_MIP_NEAR, GX_LINEAR, GX_MIRROR, GX_MIRROR, 0.2f, 2.5f, 4.5f, false},
        {"nearest in the nearest level", GX_NEAR_MIP_NEAR, GX_NEAR, GX_REPEAT, GX_REPEAT, 0, 0, 6, true},
        {"blend of two levels", GX_LIN_MIP_LIN, GX_LINEAR, GX_REPEAT, GX_REPEAT, 0, 0, 6, true},
        {"blend of two levels, clamped", GX_LIN_MIP_LIN, GX_LINEAR, GX_CLAMP, GX_CLAMP, 0.6f, 0.5f, 5, false},
        {"nearest texels, blend of two levels", GX_NEAR_MIP_LIN, GX_NEAR, GX_MIRROR, GX_CLAMP, -0.4f, 0, 6, true},
        {"no mipmaps", GX_LINEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT, 0, 0, 0, true},
        {"no mipmaps, clamped", GX_LINEAR, GX_LINEAR, GX_CLAMP, GX_CLAMP, 0, 0, 0, false},
        {"no mipmaps, clamped, 40 x 24", GX_LINEAR, GX_LINEAR, GX_CLAMP, GX_CLAMP, 0, 0, 0, true, 40, 24},
        {"no mipmaps, mirrored, 32 x 4", GX_LINEAR, GX_LINEAR, GX_MIRROR, GX_MIRROR, 0, 0, 0, false, 32, 4},
        {"no mipmaps, nearest, clamp and mirror", GX_NEAR, GX_NEAR, GX_CLAMP, GX_MIRROR, 0, 0, 0, true},
        {"linear in the nearest level, clamped, 64 x 16", GX_LIN_MIP_NEAR, GX_LINEAR, GX_CLAMP, GX_CLAMP, 0, 0, 6, true, 64, 16},
    };
    for (const Case& c : cases) {
        std::vector<u32> frames[2];
        for (int k = 0; k < 2; ++k) {
            Setup2D();
            GXHostSetSamplerShortcuts(k == 0);
            DrawMipmappedScene(c.w, c.h, c.minF, c.magF, c.ws, c.wt, c.bias, c.minLod, c.maxLod, c.proj);
            frames[k] = ReadFrame();
        }
        GXHostSetSamplerShortcuts(true);
        size_t drawn = 0;
        for (u32 v : frames[0]) drawn += (v & 0xFFFFFFu) != 0;
        EXPECT_GT(drawn, frames[0].size() / 3) << c.name;
        EXPECT_EQ(FrameDifferences(frames[0], frames[1]), 0u) << c.name;
    }
}
