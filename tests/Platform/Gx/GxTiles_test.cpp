// The rasteriser cuts the screen into tiles drawn on several threads: triangles crossing tile
// edges and corners cover each pixel once, and any thread count gives the same frame.
#include "Support/GxDraw.h"
#include <vector>

using namespace gxtest;

namespace {

u32 seed = 1;
f32 Rnd()
{
    seed = seed * 1664525u + 1013904223u;
    return f32(seed >> 8) / f32(1 << 24);
}

void Tri(f32 x0, f32 y0, f32 x1, f32 y1, f32 x2, f32 y2, f32 d, GXColor c)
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
        Tri(snap(cx + (Rnd() - 0.5f) * size), snap(cy + (Rnd() - 0.5f) * size), snap(cx + (Rnd() - 0.5f) * size),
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
        std::vector<u32>& f = frames[k];
        for (u32 y = 0; y < 480; ++y)
            for (u32 x = 0; x < 640; ++x) {
                f.push_back(GXHostReadEfb(x, y));
                f.push_back(GXHostReadDepth(x, y));
            }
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
            Tri(cx, cy, ring[i][0], ring[i][1], ring[j][0], ring[j][1], 1, GXColor{1, 1, 1, 255});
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
