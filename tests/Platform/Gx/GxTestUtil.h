// GxTestUtil.h: a small 2D set-up for pixel tests: orthographic pixel coordinates (depth d
// maps to z = -d, d from 0 near to 100 far), identity matrices, one unlit colour channel,
// one combiner stage passing the vertex colour, no blending, no culling.
#pragma once
#include "Gx.h"
#include "HostGx.h"
#include "Mtx.h"
#include <gtest/gtest.h>

namespace gxtest {

inline void Setup2D()
{
    GXInit(nullptr, 0x100000);
    GXHostSetThreads(1);
    GXHostClearEfb(0xFF000000u, 0xFFFFFF);
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx id;
    PSMTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXLoadNrmMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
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
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
}

// A rectangle from (x0, y0) to (x1, y1) at depth d in one colour (vertex format 0).
inline void Rect(float x0, float y0, float x1, float y1, float d, GXColor c)
{
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(x0, y0, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x1, y0, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x1, y1, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(x0, y1, -d); GXColor4u8(c.r, c.g, c.b, c.a);
    GXEnd();
}

inline u32 Rgb(u32 x, u32 y) { return GXHostReadEfb(x, y) & 0xFFFFFFu; }
inline u32 Pack(u32 r, u32 g, u32 b) { return (r << 16) | (g << 8) | b; }

} // namespace gxtest
