// Gx.h: the graphics processor calls the engine makes, by the console library's names.
// A software processor stands behind them (Platform/Gx). Calls execute at once: attributes,
// display-list bytes and texels are read when a primitive or a display list is executed,
// never later, so the caller may rewrite its buffers as soon as the call returns. Pixels may
// be queued for the rasteriser's threads; every way of looking at the frame buffer (copies,
// peeks, pokes, the host window and captures) first finishes them. Main thread only.
//
// Byte order: display lists and immediate vertex data are written in the processor's own
// (big-endian) encoding; vertex arrays set by GXSetArray hold host-order numbers (colours as
// bytes R, G, B, A); texture, palette and video-buffer memory is in the processor's layout
// (tiled texels, big-endian 16-bit texels and palette entries, video words as bytes Y0 U Y1 V).
// Out-of-range arguments are reported once on stderr and ignored.
#pragma once
#include "GxEnum.h"
#include "Mtx.h"

typedef struct { u8 r, g, b, a; } GXColor;
typedef struct { s16 r, g, b, a; } GXColorS10;

// Opaque objects: their fields belong to Platform/Gx.
typedef struct { u8 data[128]; } GXFifoObj;
typedef struct {
    const void* image; u16 width, height; u32 format;
    u8 wrapS, wrapT, mipmap, minFilter, magFilter, biasClamp, edgeLod, maxAniso;
    f32 minLod, maxLod, lodBias;
    u32 tlutName;    // palette slot of a colour-index texture
    u32 ci;          // 1 for GXInitTexObjCI
} GXTexObj;
typedef struct { const void* data; u32 format; u16 entries; u16 pad; } GXTlutObj;
typedef struct {
    f32 pos[3], dir[3];
    f32 a0, a1, a2, k0, k1, k2;
    GXColor color;
} GXLightObj;

// The render-mode record (video mode, buffer sizes, copy filters).
typedef struct GXRenderModeObj {
    u32 viTVmode;
    u16 fbWidth, efbHeight, xfbHeight;
    u16 viXOrigin, viYOrigin, viWidth, viHeight;
    u32 xFBmode;
    u8  field_rendering, aa;
    u8  sample_pattern[12][2];
    u8  vfilter[7];
} GXRenderModeObj;

extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480Prog;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXEurgb60Hz480IntDf;

#ifdef __cplusplus
extern "C" {
#endif

// ---- Management and synchronisation --------------------------------------------------------
// GXInit: resets every state to its default and returns the FIFO object; the buffer itself is
// not used (execution is synchronous). GXDrawDone, GXFlush and the syncs return at once: there
// is nothing in flight that the caller could observe. GXAbortFrame ends a display list being
// recorded.
GXFifoObj* GXInit(void* base, u32 size);
void GXFlush(void);
void GXDrawDone(void);
void GXSetDrawDone(void);
void GXWaitDrawDone(void);
void GXPixModeSync(void);
void GXTexModeSync(void);
void GXAbortFrame(void);
void GXInvalidateVtxCache(void);
void GXInvalidateTexAll(void);

// ---- Display lists -------------------------------------------------------------------------
// Between Begin and End, GXBegin and the vertex calls are recorded into the buffer in the
// processor's encoding (opcode = primitive | format, 16-bit vertex count, vertex bytes);
// state setters still act at once. Nothing is ever written past `size` bytes: on overflow the
// recording stops, a message is printed and GXEndDisplayList returns 0. End pads with zero
// (no-op) bytes up to a multiple of 32 and returns that size.
void GXBeginDisplayList(void* list, u32 size);
u32  GXEndDisplayList(void);
// Runs nbytes of a list: draw commands and no-ops; anything else stops the list with a message.
void GXCallDisplayList(const void* list, u32 nbytes);

// ---- Vertex formats and geometry -----------------------------------------------------------
void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
void GXClearVtxDesc(void);
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetArray(GXAttr attr, const void* base, u8 stride);
// GXBegin/GXEnd: immediate drawing; the primitive is drawn at GXEnd (or recorded when a
// display list is open). Sending more or fewer vertex bytes than the formats ask is reported
// and the primitive dropped.
void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts);
void GXEnd(void);
void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition2f32(f32 x, f32 y);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition2s16(s16 x, s16 y);
void GXPosition3u8(u8 x, u8 y, u8 z);
void GXPosition1x8(u8 index);
void GXPosition1x16(u16 index);
void GXNormal3f32(f32 x, f32 y, f32 z);
void GXNormal3s16(s16 x, s16 y, s16 z);
void GXNormal1x8(u8 index);
void GXNormal1x16(u16 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor3u8(u8 r, u8 g, u8 b);
void GXColor1u32(u32 rgba);           // 0xRRGGBBAA
void GXColor1x8(u8 index);
void GXColor1x16(u16 index);
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord1f32(f32 s);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord2u16(u16 s, u16 t);
void GXTexCoord1x8(u8 index);
void GXTexCoord1x16(u16 index);
void GXMatrixIndex1x8(u8 index);
void GXSetLineWidth(u8 width, GXTexOffset texOffsets);   // width in sixths of a pixel
void GXSetPointSize(u8 size, GXTexOffset texOffsets);

// ---- Transformation, viewport, clipping, culling ------------------------------------------
// Matrix memory: position matrices at ids 0..27 (step 3), texture matrices 30..57, the
// identity 60, post-transform matrices 64..121 and their identity 125.
void GXLoadPosMtxImm(const f32 mtx[3][4], u32 id);
void GXLoadNrmMtxImm(const f32 mtx[3][4], u32 id);
void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id);
void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type);
void GXSetCurrentMtx(u32 id);
void GXSetProjection(const f32 mtx[4][4], GXProjectionType type);
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz);
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field);
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht);
void GXSetClipMode(GXClipMode mode);
void GXSetCullMode(GXCullMode mode);   // front faces are clockwise on screen (y down)

// ---- Lighting ------------------------------------------------------------------------------
void GXSetNumChans(u8 nChans);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc,
                   u32 lightMask, GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXSetChanMatColor(GXChannelID chan, GXColor color);
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2);
void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2);
void GXInitLightColor(GXLightObj* lt, GXColor color);
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light);

// ---- Texture coordinates ---------------------------------------------------------------------
// Sources GX_TG_TEXCOORD0.. (12..18) read the vertex texture coordinate of the same number.
void GXSetNumTexGens(u8 nTexGens);
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx,
                       GXBool normalize, u32 postMtx);
void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx);

// ---- Texture combiner ------------------------------------------------------------------------
void GXSetNumTevStages(u8 nStages);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color);
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out);
void GXSetTevColor(GXTevRegID id, GXColor color);
void GXSetTevColorS10(GXTevRegID id, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel);
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan r, GXTevColorChan g, GXTevColorChan b, GXTevColorChan a);
void GXSetTevDirect(GXTevStageID stage);   // no indirect texturing: accepted, nothing to do
void GXSetNumIndStages(u8 nStages);        // only 0 is supported

// ---- Textures ----------------------------------------------------------------------------------
// Texture objects describe memory the caller keeps; texels are read at draw time (through a
// decoded cache refreshed by GXInitTexObj, GXInvalidateTexAll and GXCopyTex). Palettes are
// copied into their slot by GXLoadTlut.
void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod,
                     f32 maxLod, f32 lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso);
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t);
void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);
void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, u16 nEntries);
void GXLoadTlut(const GXTlutObj* obj, u32 tlutName);
u32  GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod);

// ---- Pixel operations ------------------------------------------------------------------------
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op);
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1);
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
void GXSetZCompLoc(GXBool beforeTex);
void GXSetColorUpdate(GXBool enable);
void GXSetAlphaUpdate(GXBool enable);
void GXSetDstAlpha(GXBool enable, u8 alpha);
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt);
void GXSetDither(GXBool dither);
void GXSetFieldMode(GXBool fieldMode, GXBool halfAspectRatio);

// ---- Frame-buffer copies and CPU access ------------------------------------------------------
// The embedded frame buffer is 640 x 528 pixels. GXCopyDisp writes YUV 4:2:2 (bytes Y0 U Y1 V)
// scaled by the y scale and filtered by the vertical filter; GXCopyTex writes the tiled texture
// format given to GXSetTexCopyDst (RGBA8, RGB565, RGB5A3, I8, IA8, Z24X8), halved when mipmap is
// set. With clear, the source rectangle is then cleared to the copy-clear values: colour when
// colour update is on, alpha when alpha update is on, depth when the z mode updates depth.
void GXAdjustForOverscan(const GXRenderModeObj* rmin, GXRenderModeObj* rmout, u16 hor, u16 ver);
void GXSetCopyClear(GXColor clearColor, u32 clearZ);
void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetDispCopyDst(u16 wd, u16 ht);
f32  GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight);
u32  GXSetDispCopyYScale(f32 yscale);   // returns the number of video-buffer lines
void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]);
void GXSetDispCopyGamma(u32 gamma);
void GXCopyDisp(void* dest, GXBool clear);
void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt format, GXBool mipmap);
void GXCopyTex(void* dest, GXBool clear);
// CPU access to one pixel, as 0xAARRGGBB, and to 24-bit depth.
void GXPokeARGB(u16 x, u16 y, u32 color);
void GXPeekARGB(u16 x, u16 y, u32* color);
void GXPokeZ(u16 x, u16 y, u32 z);
void GXPeekZ(u16 x, u16 y, u32* z);

#ifdef __cplusplus
}
#endif
