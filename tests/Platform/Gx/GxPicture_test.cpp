// A small lit, textured, fogged scene through the whole chain (display lists, indexed arrays,
// lighting, texgen, two combiner stages, depth, copy to the video buffer, video output),
// compared with a reference picture kept beside this file. Set POMMET_WRITE_REFERENCE=1 to
// write the reference again (then look at it before committing it).
#include "Support/GxDraw.h"
#include "Support/ReferencePicture.h"
#include "Vi.h"
#include <cmath>
#include <filesystem>
#include <vector>
#include "TestPaths.h"

namespace {

constexpr int kN = 12;                  // floor grid cells per side

struct PictureScene {
    f32 pos[(kN + 1) * (kN + 1) + 8][3];
    f32 nrm[(kN + 1) * (kN + 1) + 8][3];
    u8 clr[(kN + 1) * (kN + 1) + 8][4];
    f32 st[(kN + 1) * (kN + 1) + 8][2];
};

u8 FogAlpha(f32 z)     // 255 near, 0 at 22 units
{
    const f32 d = -z;
    f32 a = 1.0f - (d - 3.0f) / 19.0f;
    a = a < 0 ? 0 : (a > 1 ? 1 : a);
    return u8(a * 255.0f);
}

void BuildScene(PictureScene& s)
{
    int v = 0;
    for (int j = 0; j <= kN; ++j)
        for (int i = 0; i <= kN; ++i, ++v) {
            const f32 x = -6.0f + 12.0f * i / kN, z = -2.0f - 20.0f * j / kN;
            s.pos[v][0] = x; s.pos[v][1] = -1.5f; s.pos[v][2] = z;
            s.nrm[v][0] = 0; s.nrm[v][1] = 1; s.nrm[v][2] = 0;
            s.clr[v][0] = 255; s.clr[v][1] = u8(200 + 4 * i); s.clr[v][2] = u8(160 + 7 * j); s.clr[v][3] = FogAlpha(z);
            s.st[v][0] = 2.0f * i / kN * 3; s.st[v][1] = 2.0f * j / kN * 3;
        }
    // a box face turned toward the camera and the lights
    const f32 box[4][3] = {{-1.2f, -1.5f, -6}, {0.6f, -1.5f, -5.2f}, {0.6f, 0.5f, -5.2f}, {-1.2f, 0.5f, -6}};
    for (int k = 0; k < 4; ++k, ++v) {
        for (int c = 0; c < 3; ++c) s.pos[v][c] = box[k][c];
        s.nrm[v][0] = 0.406f; s.nrm[v][1] = 0; s.nrm[v][2] = 0.914f;
        s.clr[v][0] = 255; s.clr[v][1] = 255; s.clr[v][2] = 255; s.clr[v][3] = FogAlpha(box[k][2]);
        s.st[v][0] = (k == 1 || k == 2) ? 1.0f : 0.0f; s.st[v][1] = (k >= 2) ? 0.0f : 1.0f;
    }
}

void RenderScene(std::vector<u8>& rgb, u32& w, u32& h)
{
    static PictureScene scene;
    BuildScene(scene);
    // a 16 x 16 RGB565 checker in tiles of 4 x 4
    alignas(32) static u8 tex[16 * 16 * 2];
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx)
            for (int i = 0; i < 16; ++i) {
                const int x = tx * 4 + i % 4, y = ty * 4 + i / 4;
                const u16 c = ((x / 4 + y / 4) & 1) ? 0xFFFF : 0x5AEB;
                u8* p = tex + ((ty * 4 + tx) * 16 + i) * 2;
                p[0] = u8(c >> 8); p[1] = u8(c);
            }

    gxtest::FreshScreen();
    GXHostSetThreads(1);
    gxtest::PerspectiveProjection(100.0f);
    gxtest::IdentityMatrices(true);
    // sky: a far orthographic backdrop would cover the screen; here the clear colour does
    gxtest::LitFoggedScene({scene.pos, scene.nrm, scene.clr, scene.st}, GX_CULL_NONE, GXColor{30, 30, 45, 255}, GX_TEXMTX0);
    // lights: a directional one as a point far away, and a warm point light near the box
    GXLightObj sun, lamp;
    GXInitLightPos(&sun, 10000 * 0.5f, 10000 * 0.7f, 10000 * 0.5f);
    GXInitLightDir(&sun, -0.5f, -0.7f, -0.5f);
    GXInitLightAttn(&sun, 1, 0, 0, 1, 0, 0);
    GXInitLightColor(&sun, GXColor{110, 110, 100, 255});
    GXLoadLightObjImm(&sun, GX_LIGHT0);
    const f32 q = 2.0f;
    GXInitLightPos(&lamp, 2.0f, -0.5f, -4.0f);
    GXInitLightDir(&lamp, 0, 0, -1);
    GXInitLightAttn(&lamp, q * q + q * q * q, 0, 0, 0, q, q);
    GXInitLightColor(&lamp, GXColor{255, 140, 40, 255});
    GXLoadLightObjImm(&lamp, GX_LIGHT1);
    // texture through texture matrix 0 (scaled), repeat, linear
    GXTexObj obj;
    GXInitTexObj(&obj, tex, 16, 16, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    Mtx tm;
    PSMTXScale(tm, 1.0f, 1.0f, 1.0f);
    GXLoadTexMtxImm(tm, GX_TEXMTX0, GX_MTX2x4);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);

    // the floor as strips recorded in a display list, the box immediate
    alignas(32) static u8 list[4096];
    GXBeginDisplayList(list, sizeof list);
    for (int j = 0; j < kN; ++j) {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, u16(2 * (kN + 1)));
        for (int i = 0; i <= kN; ++i)
            for (int v : {j * (kN + 1) + i, (j + 1) * (kN + 1) + i}) {
                GXPosition1x16(u16(v)); GXNormal1x16(u16(v)); GXColor1x16(u16(v)); GXTexCoord1x16(u16(v));
            }
        GXEnd();
    }
    const u32 used = GXEndDisplayList();
    ASSERT_GT(used, 0u);
    GXCallDisplayList(list, used);
    const u16 b = (kN + 1) * (kN + 1);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (u16 k = 0; k < 4; ++k) { GXPosition1x16(u16(b + k)); GXNormal1x16(u16(b + k)); GXColor1x16(u16(b + k)); GXTexCoord1x16(u16(b + k)); }
    GXEnd();
    GXDrawDone();

    // copy to the video buffer as the renderer does, and show it
    VIHostReset();
    VIHostSetVirtualRetrace(true);
    VIInit();
    VIConfigure(&GXNtsc480IntDf);
    gxtest::WholeScreenCopy();
    GXSetCopyFilter(GXNtsc480IntDf.aa, GXNtsc480IntDf.sample_pattern, GX_TRUE, GXNtsc480IntDf.vfilter);
    static std::vector<u8> xfb(640 * 480 * 2);
    GXCopyDisp(xfb.data(), GX_TRUE);
    VISetNextFrameBuffer(xfb.data());
    VISetBlack(GX_FALSE);
    VIFlush();
    VIWaitForRetrace();
    rgb.resize(640 * 480 * 3);
    ASSERT_TRUE(VIHostCapture(rgb.data(), rgb.size(), &w, &h));
    VIHostReset();
}

} // namespace

TEST(GxPicture, LitTexturedFoggedScene)
{
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    RenderScene(rgb, w, h);
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    const std::filesystem::path ref =
        std::filesystem::path(POMMET_SOURCE_DIR) / "tests" / "Platform" / "Gx" / "ref" / "lit_scene.png";
    ExpectLikeReference(rgb, ref);
}
