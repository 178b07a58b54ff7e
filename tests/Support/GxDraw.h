// Plain 2D drawing straight through the graphics layer, for suites and fuzz targets that
// look at what a texture decodes to.
#pragma once
#include "Gx.h"
#include "Mtx.h"

// Draws the texture loaded on map at 1:1 from the screen origin (w x h pixels), colour and
// alpha as sampled, or the alpha as grey; a plain 2D set-up of its own (no renderer state is used).
inline void DrawMapOneToOne(GXTexMapID map, u32 w, u32 h, bool alphaAsGrey = false)
{
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx id;
    PSMTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetColorUpdate(GX_TRUE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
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
