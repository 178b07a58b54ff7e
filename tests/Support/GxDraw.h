// Drawing straight through the graphics layer, written once for the suites, fuzz targets
// and benchmarks that look at pixels: a fresh 640 x 480 screen, the plain 2D set-up (pixel
// coordinates, one colour or texture stage, no blending), the lit, textured and fogged 3D
// scene state of the picture test and the frame benchmark, and the frame buffer read back.
#pragma once
#include "Gx.h"
#include "HostGx.h"
#include "Mtx.h"
#include <cstddef>
#include <vector>

namespace gxtest {

// The graphics layer as after start-up, the frame buffer opaque black at the far depth.
inline void FreshScreen()
{
    GXInit(nullptr, 0x100000);
    GXHostClearEfb(0xFF000000u, 0xFFFFFF);
}

// Viewport and scissor over the whole 640 x 480 screen.
inline void WholeScreen()
{
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
}

// Orthographic pixel coordinates on the whole screen: depth d (0 near to 100 far) at z = -d.
inline void PixelProjection()
{
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    WholeScreen();
}

// A perspective of 60 degrees over 4:3 from 1 to far on the whole screen.
inline void PerspectiveProjection(f32 far)
{
    Mtx44 p;
    C_MTXPerspective(p, 60.0f, 4.0f / 3.0f, 1.0f, far);
    GXSetProjection(p, GX_PERSPECTIVE);
    WholeScreen();
}

// Position matrix 0 (and its normal matrix, if asked) the identity, and current.
inline void IdentityMatrices(bool normals)
{
    Mtx id;
    PSMTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    if (normals) GXLoadNrmMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

// Every fragment written as it comes: no blending, every alpha passing, no depth test.
inline void PlainWrites()
{
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetColorUpdate(GX_TRUE);
}

// The plain 2D set-up of the pixel tests on a fresh screen: pixel coordinates, identity
// matrices, one unlit colour channel, one combiner stage passing the vertex colour, no
// blending, no culling.
inline void Setup2D()
{
    FreshScreen();
    GXHostSetThreads(1);
    PixelProjection();
    IdentityMatrices(true);
    GXSetCullMode(GX_CULL_NONE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    PlainWrites();
    GXSetAlphaUpdate(GX_TRUE);
}

// A rectangle from (x0, y0) to (x1, y1) at depth d in one colour (vertex format 0 of Setup2D).
inline void Rect(float x0, float y0, float x1, float y1, float d, GXColor c)
{
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(x0, y0, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x1, y0, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x1, y1, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x0, y1, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXEnd();
}

// The frame buffer's (x, y) as 0xRRGGBB.
inline u32 Rgb(u32 x, u32 y) { return GXHostReadEfb(x, y) & 0xFFFFFFu; }
inline u32 Pack(u32 r, u32 g, u32 b) { return (r << 16) | (g << 8) | b; }

// Vertices of format 3 as a position and one pair of texture coordinates, both floats; no
// colour channel, one texture coordinate generated.
inline void TexturedVertices()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
}

// The whole frame buffer, row by row; with depth, each pixel's depth after its colour.
inline std::vector<u32> ReadFrame(bool depth = false)
{
    std::vector<u32> f;
    f.reserve(640 * 480 * (depth ? 2 : 1));
    for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x) {
            f.push_back(GXHostReadEfb(x, y));
            if (depth) f.push_back(GXHostReadDepth(x, y));
        }
    return f;
}

// How many values two frames read alike differ in.
inline size_t FrameDifferences(const std::vector<u32>& a, const std::vector<u32>& b)
{
    size_t differ = a.size() != b.size() ? 1 : 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
    return differ;
}

// The state of a lit, textured, fogged scene: depth test and update, culling as asked;
// Vertex format 0: position, normal, colour and texture coordinate each by 16-bit index
// (three f32, three f32, four u8, two f32).
inline void IndexedSceneFormat()
{
    GXClearVtxDesc();
    for (GXAttr a : {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0}) GXSetVtxDesc(a, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

// positions, normals, colours and texture coordinates by 16-bit index (vertex format 0)
// from the given arrays (three f32, three f32, four u8, two f32); colour channel 0 lit by
// lights 0 and 1 (spot attenuation, clamped diffuse) over the ambient, alpha 0 the vertex's;
// texture coordinate 0 through texMtx; stage 0 the lit colour times the texture of map 0
// times 2, stage 1 the fog colour blended to it by the vertex alpha; no blending. The
// projection, the lights, the texture, the matrices and the alpha test are the caller's.
struct SceneArrays { const void* pos; const void* nrm; const void* clr; const void* st; };
inline void LitFoggedScene(const SceneArrays& arrays, GXCullMode cull, GXColor ambient, u32 texMtx)
{
    GXSetCullMode(cull);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    IndexedSceneFormat();
    GXSetArray(GX_VA_POS, arrays.pos, 12);
    GXSetArray(GX_VA_NRM, arrays.nrm, 12);
    GXSetArray(GX_VA_CLR0, arrays.clr, 4);
    GXSetArray(GX_VA_TEX0, arrays.st, 8);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, ambient);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, texMtx, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColor(GX_TEVREG1, GXColor{90, 120, 200, 255});
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_C1, GX_CC_CPREV, GX_CC_RASA, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
}

// The copy of the whole frame buffer to a 640 x 480 video buffer, cleared to opaque black
// at the far depth behind it.
inline void WholeScreenCopy()
{
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

} // namespace gxtest

// Draws the texture loaded on map at 1:1 from the screen origin (w x h pixels), colour and
// alpha as sampled, or the alpha as grey; a plain 2D set-up of its own (no renderer state is used).
inline void DrawMapOneToOne(GXTexMapID map, u32 w, u32 h, bool alphaAsGrey = false)
{
    gxtest::PixelProjection();
    gxtest::IdentityMatrices(false);
    GXSetCullMode(GX_CULL_NONE);
    gxtest::PlainWrites();
    gxtest::TexturedVertices();
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, map, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, alphaAsGrey ? GX_CC_TEXA : GX_CC_TEXC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXBegin(GX_QUADS, GX_VTXFMT3, 4);
    GXPosition3f32(0, 0, -1); GXTexCoord2f32(0, 0);
    GXPosition3f32(f32(w), 0, -1); GXTexCoord2f32(1, 0);
    GXPosition3f32(f32(w), f32(h), -1); GXTexCoord2f32(1, 1);
    GXPosition3f32(0, f32(h), -1); GXTexCoord2f32(0, 1);
    GXEnd();
    GXDrawDone();
}
