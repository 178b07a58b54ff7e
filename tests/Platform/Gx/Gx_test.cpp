// Pixel pipeline of the software graphics processor: combiner scale, blending, alpha
// compare, depth, culling, scissor, lighting, indexed vertices and the call trace.
#include "Support/GxDraw.h"
#include <cmath>
#include <cstring>
#include <string>

using namespace gxtest;

TEST(Gx, DoubledVertexColourSaturates)
{
    // Each case pairs a vertex colour byte with the channel value expected after the stage doubles
    // it and clamps it to 255, e.g. 64 * 2 = 128.
    struct Case { u8 in; u32 out; };
    // 0.5 as the nearest byte (128) doubles to full intensity; the truncated 127 to 254.
    const Case cases[] = {{128, 255}, {127, 254}, {64, 128}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.in));
        Setup2D();
        // Inputs a, b and c are zero, so the stage result is d, the rasterised vertex colour,
        // before the scale of 2 and the clamp below.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        Rect(10, 10, 20, 20, 1, GXColor{c.in, c.in, c.in, 255});
        GXDrawDone();
        EXPECT_EQ(Rgb(15, 15), Pack(c.out, c.out, c.out));
    }
}

TEST(Gx, CombinerModulatesWithRegistersAndKonst)
{
    Setup2D();
    // stage 0: vertex colour x register 0; stage 1: previous + konst colour / 2 (scale 1/2)
    GXSetNumTevStages(2);
    GXSetTevColor(GX_TEVREG0, GXColor{255, 128, 0, 255});
    // The stage computes (1 - c) * a + c * b with a = 0, c = the white vertex colour and b =
    // register 0, so the previous-colour register receives (255, 128, 0).
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevKColor(GX_KCOLOR1, GXColor{100, 100, 100, 255});
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1);
    // Stage 1 is set more than once, and only its last input and op settings are in force at the
    // draw, as the expected value shows; the konst colour and the register 1 output set here do
    // not reach the pixel.
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2, GX_TRUE, GX_TEVREG1);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
    // Subtraction gives d - ((1 - c) * a + c * b) = d with a, b and c zero, then adds the half
    // bias of 128: 255 + 128 and 128 + 128 clamp to 255, while 0 + 128 stays 128.
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    Rect(0, 0, 8, 8, 1, GXColor{255, 255, 255, 255});
    GXDrawDone();
    // stage 0: (255, 128, 0); stage 1: d + 0.5 = (255, 256 -> 255, 128)
    EXPECT_EQ(Rgb(4, 4), Pack(255, 255, 128));
}

TEST(Gx, BlendModes)
{
    // Each case clears the frame to dst0, draws colour c with the given setup and reads the
    // result. Alpha 128 weighs both colours about equally, so (200 + 10) / 2 = 105. Additive gives
    // 50 + 230 = 280, clamped to 255. Xor gives 200 ^ 10 = 194. Subtract takes destination minus
    // source, with 30 - 50 clamping to 0.
    struct Case { const char* name; GXBlendMode type; GXBlendFactor src, dst; GXLogicOp op; u32 dst0; GXColor c; u32 expected; };
    const Case cases[] = {
        {"none", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY, Pack(10, 20, 30), {200, 100, 50, 128}, Pack(200, 100, 50)},
        {"alpha", GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY, Pack(10, 20, 30), {200, 100, 50, 128}, Pack(105, 60, 40)},
        {"additive", GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_COPY, Pack(10, 20, 230), {200, 100, 50, 128}, Pack(210, 120, 255)},
        {"one zero", GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY, Pack(10, 20, 30), {200, 100, 50, 0}, Pack(200, 100, 50)},
        {"logic xor", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR, Pack(10, 20, 30), {200, 100, 50, 255}, Pack(194, 112, 44)},
        {"subtract", GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_COPY, Pack(250, 100, 30), {200, 100, 50, 255}, Pack(50, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Setup2D();
        GXHostClearEfb(0xFF000000u | c.dst0, 0xFFFFFF);
        GXSetBlendMode(c.type, c.src, c.dst, c.op);
        Rect(0, 0, 4, 4, 1, c.c);
        GXDrawDone();
        EXPECT_EQ(Rgb(1, 1), c.expected);
    }
}

TEST(Gx, AlphaCompare)
{
    // A pixel is drawn only if alpha passes c0 against r0 AND c1 against r1. GX_GREATER is strict,
    // so alpha equal to the reference is discarded, even 0 against 0.
    struct Case { GXCompare c0; u8 r0; GXCompare c1; u8 r1; u8 alpha; bool drawn; };
    const Case cases[] = {
        {GX_GREATER, 220, GX_LEQUAL, 255, 220, false}, {GX_GREATER, 220, GX_LEQUAL, 255, 221, true},
        {GX_GREATER, 0, GX_LEQUAL, 255, 0, false},     {GX_GREATER, 0, GX_LEQUAL, 255, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.r0) * 1000 + c.alpha);
        // Each case runs with the depth comparison placed both early and late, and the alpha
        // outcome must be the same either way.
        for (GXBool early : {GX_TRUE, GX_FALSE}) {
            Setup2D();
            GXSetZCompLoc(early);
            GXSetAlphaCompare(c.c0, c.r0, GX_AOP_AND, c.c1, c.r1);
            Rect(0, 0, 4, 4, 1, GXColor{255, 255, 255, c.alpha});
            GXDrawDone();
            EXPECT_EQ(Rgb(2, 2), c.drawn ? 0xFFFFFFu : 0u);
        }
    }
}

TEST(Gx, DepthLessEqualWithAndWithoutUpdate)
{
    Setup2D();
    // With the test on, less-or-equal and writes on, the red quad at 50 stores its depth and the
    // green one at 60 then fails against it.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(0, 0, 8, 8, 50, GXColor{255, 0, 0, 255});
    Rect(0, 0, 8, 8, 60, GXColor{0, 255, 0, 255});     // behind: rejected
    EXPECT_EQ(Rgb(4, 4), Pack(255, 0, 0));
    const u32 z50 = GXHostReadDepth(4, 4);
    // A z of 50 lands midway in the 24-bit depth range, 0.5 * 16777215, within 4 units of
    // rounding.
    EXPECT_NEAR(double(z50), 0.5 * 16777215.0, 4.0);
    Rect(0, 0, 8, 8, 50, GXColor{0, 0, 255, 255});     // equal: passes
    EXPECT_EQ(Rgb(4, 4), Pack(0, 0, 255));

    Setup2D();
    // With writes off, the quad still passes against the cleared depth but leaves the stored depth
    // untouched.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    Rect(0, 0, 8, 8, 50, GXColor{255, 0, 0, 255});     // drawn, depth kept
    EXPECT_EQ(Rgb(4, 4), Pack(255, 0, 0));
    EXPECT_EQ(GXHostReadDepth(4, 4), 0xFFFFFFu);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(0, 0, 8, 8, 60, GXColor{0, 255, 0, 255});     // passes against the far depth
    EXPECT_EQ(Rgb(4, 4), Pack(0, 255, 0));
}

TEST(Gx, CullingAndScissor)
{
    // For each cull mode, whether the clockwise triangle on the left and the counter-clockwise one
    // on the right appear; GX_CULL_FRONT removes the clockwise one and GX_CULL_BACK the other.
    struct Case { GXCullMode mode; bool clockwiseDrawn, counterDrawn; };
    const Case cases[] = {{GX_CULL_NONE, true, true}, {GX_CULL_FRONT, false, true},
                          {GX_CULL_BACK, true, false}, {GX_CULL_ALL, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Setup2D();
        GXSetCullMode(c.mode);
        const GXColor w{255, 255, 255, 255};
        // clockwise on screen (y down): top-left, top-right, bottom-left
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
        GXPosition3f32(10, 10, -1); GXColor4u8(w.r, w.g, w.b, w.a);
        GXPosition3f32(50, 10, -1); GXColor4u8(w.r, w.g, w.b, w.a);
        GXPosition3f32(10, 50, -1); GXColor4u8(w.r, w.g, w.b, w.a);
        // This triangle runs (110,10), (110,50), (150,10): down, then up and right, which is
        // counter-clockwise on screen.
        GXPosition3f32(110, 10, -1); GXColor4u8(w.r, w.g, w.b, w.a);
        GXPosition3f32(110, 50, -1); GXColor4u8(w.r, w.g, w.b, w.a);
        GXPosition3f32(150, 10, -1); GXColor4u8(w.r, w.g, w.b, w.a);
        GXEnd();
        EXPECT_EQ(Rgb(15, 15) != 0, c.clockwiseDrawn);
        EXPECT_EQ(Rgb(115, 15) != 0, c.counterDrawn);
    }

    Setup2D();
    // The box starts at (100,100) and is 20 pixels wide and high, covering 100 to 119 in x and y;
    // the checks probe one pixel on each side of every edge.
    GXSetScissor(100, 100, 20, 20);
    Rect(0, 0, 640, 480, 1, GXColor{255, 255, 255, 255});
    GXDrawDone();
    EXPECT_EQ(Rgb(99, 100), 0u);
    EXPECT_EQ(Rgb(100, 99), 0u);
    EXPECT_EQ(Rgb(100, 100), 0xFFFFFFu);
    EXPECT_EQ(Rgb(119, 119), 0xFFFFFFu);
    EXPECT_EQ(Rgb(120, 119), 0u);
    EXPECT_EQ(Rgb(119, 120), 0u);
}

TEST(Gx, EdgesShareNoPixels)
{
    // Two triangles of a quad, additively blended: every covered pixel is hit exactly once.
    Setup2D();
    // Additive blending turns a pixel drawn twice into 200, so any pixel shared along the diagonal
    // would show up.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_COPY);
    Rect(3.3f, 2.7f, 40.6f, 33.1f, 1, GXColor{100, 100, 100, 255});
    GXDrawDone();
    // The scan covers the rectangle plus a margin, up to x 47 and y 39, checking only the low
    // byte.
    for (u32 y = 0; y < 40; ++y)
        for (u32 x = 0; x < 48; ++x) {
            const u32 v = Rgb(x, y) & 255;
            ASSERT_TRUE(v == 0 || v == 100) << x << "," << y;
        }
    EXPECT_EQ(Rgb(3, 3), Pack(100, 100, 100));   // pixel centres (3.5, 3.5) inside
    EXPECT_EQ(Rgb(2, 3), 0u);                     // centre x 2.5 left of 3.3
    EXPECT_EQ(Rgb(3, 2), 0u);                     // centre y 2.5 above 2.7
    EXPECT_EQ(Rgb(40, 32), Pack(100, 100, 100));  // 40.5 < 40.6, 32.5 < 33.1
    EXPECT_EQ(Rgb(41, 32), 0u);
}

TEST(Gx, PointLightAtItsRadiusGivesFullColour)
{
    struct Case { f32 distance; u32 expected; };
    // q is the distance at which attenuation is 1; c scales every coefficient and cancels out.
    const f32 q = 5.0f, c = 1.0f;
    // factor (q + q^2) / (d + d^2): 1 at d = q; 30 / 110 of 255 at d = 2q
    const Case cases[] = {{q, 255}, {2 * q, 70}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distance);
        Setup2D();
        Mtx44 p;
        // A box 0.02 wide around the origin, so the 0.002-wide quad fills a tenth of the view and
        // covers the sampled screen centre.
        C_MTXOrtho(p, 0.01f, -0.01f, -0.01f, 0.01f, 0, 100);
        GXSetProjection(p, GX_ORTHOGRAPHIC);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        // Lighting is on for channel 0 with material and ambient from registers, only light 1
        // enabled, clamped diffuse and the spot angle function.
        GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT1, GX_DF_CLAMP, GX_AF_SPOT);
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
        GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
        GXLightObj l;
        // The light sits d units in front of the quad at z = -1 and points along -z toward it, so
        // the angle cosine and the diffuse term with normal (0, 0, 1) are both 1.
        GXInitLightPos(&l, 0, 0, -1 + k.distance);
        GXInitLightDir(&l, 0, 0, -1);
        // Angle coefficients (150, 0, 0) and distance coefficients (0, 5, 5) give 150 / (5d +
        // 5d^2). At d = 5 that is 150 / 150 = 1. At d = 10 it is 150 / 550, and 255 * 150 / 550 ≈
        // 69.5, which rounds to 70.
        GXInitLightAttn(&l, c * (q * q + q * q * q), 0, 0, 0, c * q, c * q);
        GXInitLightColor(&l, GXColor{255, 255, 255, 255});
        GXLoadLightObjImm(&l, GX_LIGHT1);
        const f32 e = 0.001f;
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(-e, -e, -1); GXNormal3f32(0, 0, 1);
        GXPosition3f32(e, -e, -1); GXNormal3f32(0, 0, 1);
        GXPosition3f32(e, e, -1); GXNormal3f32(0, 0, 1);
        GXPosition3f32(-e, e, -1); GXNormal3f32(0, 0, 1);
        GXEnd();
        GXDrawDone();
        EXPECT_EQ(Rgb(320, 240), Pack(k.expected, k.expected, k.expected));
    }
}

TEST(Gx, IndexedAttributes)
{
    struct Case { GXAttrType type; u16 base; };
    // The 16-bit run starts at index 300, so it only draws correctly if all 16 index bits are
    // used.
    const Case cases[] = {{GX_INDEX8, 0}, {GX_INDEX16, 300}};
    static f32 pos[400][3];
    static u8 clr[400][4];
    // Each colour entry records its own index, with the low byte in red, the high byte in green
    // and blue fixed at 7, so the read-back colour shows which entry was fetched.
    for (int i = 0; i < 400; ++i) { clr[i][0] = u8(i); clr[i][1] = u8(i >> 8); clr[i][2] = 7; clr[i][3] = 255; }
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Setup2D();
        const f32 corners[3][3] = {{10, 10, -1}, {60, 10, -1}, {10, 60, -1}};
        for (int k = 0; k < 3; ++k) std::memcpy(pos[c.base + k], corners[k], sizeof corners[k]);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, c.type);
        GXSetVtxDesc(GX_VA_CLR0, c.type);
        // Strides are in bytes: three f32 per position (12) and four u8 per colour (4).
        GXSetArray(GX_VA_POS, pos, 12);
        GXSetArray(GX_VA_CLR0, clr, 4);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        // Vertices go out of order to check that each index selects its own position.
        for (int k : {2, 0, 1}) {
            const u16 idx = u16(c.base + k);
            // All three vertices use colour entry base + 1, so the triangle is flat in that
            // colour.
            if (c.type == GX_INDEX8) { GXPosition1x8(u8(idx)); GXColor1x8(u8(c.base + 1)); }
            else { GXPosition1x16(idx); GXColor1x16(u16(c.base + 1)); }
        }
        GXEnd();
        GXDrawDone();
        const u32 colour = c.base + 1;
        // For base 300 the entry is 301: red 301 & 255 = 45, green 301 >> 8 = 1, blue 7.
        EXPECT_EQ(Rgb(15, 15), Pack(colour & 255, colour >> 8, 7));
        // (59, 59) lies beyond the hypotenuse from (60, 10) to (10, 60).
        EXPECT_EQ(Rgb(59, 59), 0u);
    }
}

// A coordinate the vertex format does not send reads as zero, also where the vertices of an
// earlier draw (the previous flush's, in the same slots) sent it.
TEST(Gx, CoordinateNotSentReadsZeroAfterOneThatWas)
{
    // 4 x 4 texture, nearest: red, texel (3, 3) blue
    alignas(32) static u8 tex[32];
    for (int t = 0; t < 16; ++t) { tex[2 * t] = 0xF8; tex[2 * t + 1] = 0x00; }
    // Texel (3, 3) is the last of the 16 two-byte texels, in bytes 30 and 31.
    tex[30] = 0x00; tex[31] = 0x1F;
    static f32 pos[4][3] = {{0, 0, -1}, {40, 0, -1}, {40, 40, -1}, {0, 40, -1}};
    // 0.9 times the size 4 gives 3.6, which nearest sampling takes as texel 3 on both axes.
    static f32 st[2] = {0.9f, 0.9f};
    struct Case { u32 threads; GXAttrType type; };
    for (const Case& c : {Case{1, GX_INDEX8}, Case{4, GX_INDEX8}, Case{1, GX_DIRECT}, Case{4, GX_DIRECT}}) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, type " << int(c.type));
        Setup2D();
        GXHostSetThreads(c.threads);
        GXTexObj obj;
        GXInitTexObj(&obj, tex, 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        GXSetNumChans(0);
        GXSetNumTexGens(1);
        // Coordinate 0 comes straight from attribute TEX1, so when TEX1 is not sent it must read
        // (0, 0), the red texel.
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX1, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXSetArray(GX_VA_POS, pos, 12);
        GXSetArray(GX_VA_TEX1, st, 8);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
        // The first pass sends TEX1 and draws blue; the second omits it in the same vertex slots
        // and must not pick up the earlier values.
        for (bool sendTex1 : {true, false}) {
            GXClearVtxDesc();
            GXSetVtxDesc(GX_VA_POS, c.type);
            if (sendTex1) GXSetVtxDesc(GX_VA_TEX1, c.type);
            GXBegin(GX_QUADS, GX_VTXFMT1, 4);
            for (u8 k = 0; k < 4; ++k) {
                if (c.type == GX_DIRECT) GXPosition3f32(pos[k][0], pos[k][1], pos[k][2]);
                else GXPosition1x8(k);
                if (sendTex1 && c.type == GX_DIRECT) GXTexCoord2f32(st[0], st[1]);
                else if (sendTex1) GXTexCoord1x8(0);
            }
            GXEnd();
            GXDrawDone();
            EXPECT_EQ(Rgb(20, 20), sendTex1 ? Pack(0, 0, 255) : Pack(255, 0, 0)) << "sent: " << sendTex1;
        }
    }
    // Returning to one thread keeps the setting from carrying into later tests.
    GXHostSetThreads(1);
}

TEST(Gx, ImmediateSizeMismatchIsDropped)
{
    Setup2D();
    // The format declares a position and a colour per vertex. The second vertex sends no colour,
    // so the data does not match the three vertices announced, and the whole draw is discarded.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(0, 0, -1); GXColor4u8(255, 255, 255, 255);
    GXPosition3f32(50, 0, -1);                         // colour missing
    GXPosition3f32(0, 50, -1); GXColor4u8(255, 255, 255, 255);
    GXEnd();
    GXDrawDone();
    EXPECT_EQ(Rgb(5, 5), 0u);
}

TEST(Gx, TraceRecordsStateAndDraws)
{
    Setup2D();
    // Tracing starts after Setup2D and after a clear, so the depth call is the first line
    // recorded.
    GXHostTraceClear();
    GXHostTraceEnable(true);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(0, 0, 4, 4, 1, GXColor{1, 2, 3, 4});
    GXHostTraceEnable(false);
    std::vector<std::string> lines;
    for (size_t i = 0; i < GXHostTraceSize(); ++i) lines.emplace_back(GXHostTraceLine(i));
    ASSERT_GE(lines.size(), 3u);
    // Enum arguments are recorded as their numeric values.
    EXPECT_EQ(lines[0], "GXSetZMode(1, 3, 1)");
    EXPECT_EQ(lines[1], "GXBegin(0x80, 0, 4)");
    // The draw itself is logged at no fixed position after the Begin, so only its presence is
    // checked.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "draw 0x80 fmt 0 verts 4"), lines.end());
    // Clearing again keeps these lines out of later tests.
    GXHostTraceClear();
}

TEST(Gx, ThreadsDrawTheSamePicture)
{
    std::vector<u32> pictures[2];
    for (u32 t : {1u, 4u}) {
        Setup2D();
        GXHostSetThreads(t);
        // Alpha blending depends on draw order, so the two pictures match only if four threads
        // give each pixel the same sequence of blends as one.
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY);
        for (int i = 0; i < 50; ++i)
            Rect(f32(i * 7 % 500), f32(i * 13 % 400), f32(i * 7 % 500 + 90), f32(i * 13 % 400 + 70), 1,
                 GXColor{u8(i * 5), u8(255 - i * 3), u8(i * 11), u8(100 + i)});
        GXDrawDone();
        std::vector<u32>& p = pictures[t == 1 ? 0 : 1];
        // Every third pixel in x and y is compared: 214 by 160 samples.
        for (u32 y = 0; y < 480; y += 3)
            for (u32 x = 0; x < 640; x += 3) p.push_back(GXHostReadEfb(x, y));
    }
    GXHostSetThreads(1);
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(Gx, QuadOnTheNearPlaneIsDrawn)
{
    // The 2D drawing puts quads at z = -1 with an orthographic projection whose near plane is 1.
    Setup2D();
    Mtx44 p;
    // Top 0, bottom 480, left 0, right 640, near 1, far 600: pixels map one to one, and depth
    // starts at the near plane.
    C_MTXOrtho(p, 0, 480, 0, 640, 1.0f, 600.0f);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Rect(100, 100, 200, 200, 1.0f, GXColor{255, 255, 255, 255});
    EXPECT_EQ(Rgb(150, 150), 0xFFFFFFu);
    // A quad exactly on the near plane is kept and gets the smallest depth, within 2 units.
    EXPECT_LE(GXHostReadDepth(150, 150), 2u);         // the nearest depth, within rounding
    Rect(300, 100, 400, 200, 0.5f, GXColor{255, 255, 255, 255});   // in front of the near plane
    EXPECT_EQ(Rgb(350, 150), 0u);
}

TEST(Gx, PerspectiveClippingKeepsTheVisiblePart)
{
    // A floor quad reaching behind the camera is clipped at the near plane, not dropped.
    Setup2D();
    Mtx44 p;
    // 60-degree vertical field, 4:3 aspect, near 1 and far 100.
    C_MTXPerspective(p, 60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    GXSetProjection(p, GX_PERSPECTIVE);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // The quad lies on y = -1 and runs from z = 5, behind the camera, to z = -50 ahead of it, so
    // it crosses the near plane.
    GXPosition3f32(-5, -1, 5); GXColor4u8(0, 255, 0, 255);
    GXPosition3f32(5, -1, 5); GXColor4u8(0, 255, 0, 255);
    GXPosition3f32(5, -1, -50); GXColor4u8(0, 255, 0, 255);
    GXPosition3f32(-5, -1, -50); GXColor4u8(0, 255, 0, 255);
    GXEnd();
    EXPECT_EQ(Rgb(320, 470), Pack(0, 255, 0));        // bottom of the screen: the near part
    EXPECT_EQ(Rgb(320, 100), 0u);                     // above the horizon
    GXHostStats s;
    GXHostGetStats(&s);
    // At least one primitive was clipped, so the quad was cut rather than rejected whole.
    EXPECT_GE(s.clipped, 1u);
}
