// GxState.cpp: the state struct, GXInit defaults, synchronisation, the trace, and every
// setter that only records (transform, lighting, texgen, combiner, pixel operations).
#include "GxInternal.h"
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <mutex>
#include <set>
#include <string>

namespace gx {

State g;
// Null until EnsureEfb runs, which GXInit does first; anything reading the frame buffer before
// GXInit would see null.
u32* efbColor = nullptr;
u32* efbDepth = nullptr;
bool traceOn = false;
bool profiling = false;
GXHostStats stats;

// Grows by one entry per TraceLine call and is emptied only by GXHostTraceClear.
static std::vector<std::string> traceLines;
// Holds the keys already reported, not the messages, so different messages sharing a key are
// reported only once between them.
static std::set<std::string> reported;

// Returns seconds on the steady clock as a double; its epoch is unspecified, so only differences
// between two calls mean anything.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One colour or depth plane holds kEfbStride × kEfbHeight pixels; the block below holds both
// planes plus a gap between them.
constexpr size_t kEfbPlane = size_t(kEfbStride) * kEfbHeight;
// The gap (in u32s) makes depth start 2112 bytes past colour modulo 4096, whatever the plane size.
// For a plane byte size r modulo 4096, the term (6144 − r) % 4096 brings the depth plane's start
// to 2048 modulo 4096, and the extra 16 u32s add 64 more bytes. For example, with r = 0 the gap is
// 2048/4 + 16 = 528 u32s.
constexpr size_t kEfbGap = ((4096 + 2048 - kEfbPlane * 4 % 4096) % 4096) / 4 + 16;
// Static storage, so the planes live for the whole program and are never freed; EnsureEfb only
// points efbColor and efbDepth into it.
alignas(64) static u32 efbBlock[2 * kEfbPlane + kEfbGap];

void EnsureEfb()
{
    // The early return makes a second GXInit keep the existing planes and their contents rather
    // than refilling them.
    if (efbColor) return;
    // One block on a cache line; depth about half a page on from colour at the same pixel,
    // so the two never share the low address bits that loads and stores are matched on.
    efbColor = efbBlock;
    efbDepth = efbBlock + kEfbPlane + kEfbGap;
    // Colour starts as 0xFF000000 and depth as 0xFFFFFF, the same depth value ResetState gives
    // clearZ.
    std::fill_n(efbColor, kEfbPlane, 0xFF000000u);
    std::fill_n(efbDepth, kEfbPlane, 0xFFFFFFu);
}

void ReportOnce(const char* key, const char* fmt, ...)
{
    // insert reports second == false when the key is already present, so every call after the
    // first with that key prints nothing. GXLoadNrmMtxImm and GXLoadNrmMtxImm3x3 both use
    // "nrmmtx", so only the first bad id from either one is printed.
    if (!reported.insert(key).second) return;
    va_list args;
    va_start(args, fmt);
    std::fputs("GX: ", stderr);
    std::vfprintf(stderr, fmt, args);
    std::fputc('\n', stderr);
    va_end(args);
}

void TraceLine(const char* fmt, ...)
{
    // vsnprintf truncates, so a trace line keeps at most 255 characters plus the terminator.
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    traceLines.emplace_back(buf);
}

// Writes three rows starting at first as the identity in the left 3×3, with the fourth
// (translation) column zero.
static void SetIdentityRows(f32 (*rows)[4], int first)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rows[first + r][c] = (r == c) ? 1.0f : 0.0f;
}

static void ResetState()
{
    MarkVertexStateDirty();
    MarkVertexFormatDirty();
    // Every field not set below stays zero after this, e.g. curPosMtx, numChans, clipMode,
    // blendType and the TEV registers.
    std::memset(&g, 0, sizeof g);
    for (int f = 0; f < 8; ++f) {
        // Every attribute of all eight vertex formats defaults to {1, GX_F32, 0, 0}; the next line
        // then overrides the two colour attributes with RGBA8.
        for (int a = 0; a < GX_VA_MAX_ATTR; ++a) g.vat[f][a] = VtxAttrFmt{1, GX_F32, 0, 0};
        for (int a = GX_VA_CLR0; a <= GX_VA_CLR1; ++a) g.vat[f][a] = VtxAttrFmt{GX_CLR_RGBA, GX_RGBA8, 0, 0};
    }
    SetIdentityRows(g.xfMtx, 0);
    SetIdentityRows(g.xfMtx, GX_IDENTITY);
    // Texture matrix ids are three rows apart, so this sets each one from GX_TEXMTX0 up to, but
    // not including, GX_IDENTITY.
    for (int id = GX_TEXMTX0; id < GX_IDENTITY; id += 3) SetIdentityRows(g.xfMtx, id);
    // Post-transform matrices are stored from id 64 down to index 0, the same offset
    // GXLoadTexMtxImm subtracts.
    SetIdentityRows(g.ptMtx, GX_PTIDENTITY - 64);
    for (int i = 0; i < 3; ++i) g.nrmMtx[i][i] = 1.0f;
    g.projType = GX_ORTHOGRAPHIC;
    // Only the scale terms proj[0], proj[2] and proj[4] are 1; the offset terms proj[1], proj[3]
    // and proj[5] stay zero. These are the same slots GXSetProjection fills.
    g.proj[0] = 1; g.proj[2] = 1; g.proj[4] = 1;
    // The vp layout is left, top, width, height, near, far, so the default viewport is 640×480
    // with depth 0 to 1.
    g.vp[2] = 640; g.vp[3] = 480; g.vp[5] = 1;
    // Scissor right and bottom are inclusive, so a 640×480 area ends at 639, 479.
    g.scissor[2] = 639; g.scissor[3] = 479;
    g.cullMode = GX_CULL_BACK;
    g.lineWidth = 6; g.pointSize = 6;
    // All four channels start disabled, with the ambient colour taken from the register and the
    // material colour from the vertex.
    for (int c = 0; c < 4; ++c) g.chan[c] = ChanCtrl{0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE, {0, 0}};
    // Material colours start as all 255, while ambient colours start with only alpha at 255 and
    // RGB left at zero from the memset.
    for (int c = 0; c < 2; ++c) { std::memset(g.matColor[c], 255, 4); g.ambColor[c][3] = 255; }
    g.numTexGens = 1;
    // Coordinate i defaults to a 2×4 transform of texture coordinate i through the identity and
    // post-identity matrices, without normalising.
    for (int i = 0; i < 8; ++i) g.texGen[i] = TexGen{GX_TG_MTX2x4, u8(GX_TG_TEX0 + i), 0, 0, GX_IDENTITY, GX_PTIDENTITY};
    g.numTevStages = 1;
    for (int s = 0; s < 16; ++s) {
        TevStage& t = g.tev[s];
        // Only stages 0–7 have a coordinate and map of their own; stages 8–15 get the null ids and
        // are left disabled.
        t.texCoord = u8(s < 8 ? s : GX_TEXCOORD_NULL);
        t.texMap = u8(s < 8 ? s : GX_TEXMAP_NULL);
        t.texEnabled = s < 8;
        t.chan = GX_COLOR0A0;
        // With a, b and c zero and d the rasterised colour and alpha, each stage's default inputs
        // pass the lit vertex colour through.
        t.ca = GX_CC_ZERO; t.cb = GX_CC_ZERO; t.cc = GX_CC_ZERO; t.cd = GX_CC_RASC;
        t.aa = GX_CA_ZERO; t.ab = GX_CA_ZERO; t.ac = GX_CA_ZERO; t.ad = GX_CA_RASA;
        t.cclamp = 1; t.aclamp = 1;
        t.kcsel = GX_TEV_KCSEL_1; t.kasel = GX_TEV_KASEL_1;
    }
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) g.swapTable[i][c] = u8(c);
    g.blendSrc = GX_BL_ONE; g.logicOp = GX_LO_COPY;
    g.alphaComp0 = GX_ALWAYS; g.alphaComp1 = GX_ALWAYS;
    g.zEnable = 1; g.zFunc = GX_LEQUAL; g.zUpdate = 1; g.zBeforeTex = 1;
    g.colorUpdate = 1; g.alphaUpdate = 1; g.dither = 1;
    g.clearColor[3] = 255; g.clearZ = 0xFFFFFF;
    g.dispSrc[2] = 640; g.dispSrc[3] = 480;
    g.dispDstW = 640; g.dispDstH = 480;
    g.yScale = 1.0f;
    g.copyVF = 1;
    const u8 vf[7] = {0, 0, 21, 22, 21, 0, 0};
    std::memcpy(g.vfilter, vf, 7);
    g.texSrc[2] = 640; g.texSrc[3] = 480;
    g.texDstW = 640; g.texDstH = 480; g.texDstFmt = GX_TF_RGBA8;
}

} // namespace gx

using namespace gx;

// ---- Management ------------------------------------------------------------------------------
extern "C" GXFifoObj* GXInit(void* base, u32 size)
{
    // The FIFO object is a static placeholder: base is ignored and size is only traced, so every
    // call returns the same address.
    static GXFifoObj fifo;
    // Queued rasterisation is discarded before the state is reset, so work set up under the old
    // state is not drawn with the new defaults.
    DiscardRaster();
    EnsureEfb();
    ResetState();
    MarkPixelStateDirty();
    // Drops every cached texture, so data loaded before a re-initialisation is fetched again.
    GXInvalidateTexAll();
    GX_TRACE("GXInit(%u)", size);
    (void)base;
    return &fifo;
}

extern "C" void GXFlush(void) { GX_TRACE("GXFlush()"); }
// Every draw has fetched its vertices and texels when its call returns, and every way of
// looking at the frame buffer (copies, peeks, pokes, the host window and captures) first
// finishes queued rasterisation; so waiting here would show nothing new. Queuing across
// GXDrawDone lets one frame's triangles be rasterised together on all threads.
extern "C" void GXDrawDone(void) { GX_TRACE("GXDrawDone()"); }
// Both calls do nothing, for the reason given above GXDrawDone.
extern "C" void GXSetDrawDone(void) {}
extern "C" void GXWaitDrawDone(void) {}
extern "C" void GXPixModeSync(void) { GX_TRACE("GXPixModeSync()"); }
extern "C" void GXTexModeSync(void) { GX_TRACE("GXTexModeSync()"); }
extern "C" void GXInvalidateVtxCache(void) { GX_TRACE("GXInvalidateVtxCache()"); }
extern "C" void GXInvalidateTexAll(void)
{
    GX_TRACE("GXInvalidateTexAll()");
    // A null start with the largest size_t length asks InvalidateTextureRange to cover the whole
    // address range.
    InvalidateTextureRange(nullptr, ~size_t(0));
}

// ---- Transformation --------------------------------------------------------------------------
extern "C" void GXLoadPosMtxImm(const f32 mtx[3][4], u32 id)
{
    GX_TRACE("GXLoadPosMtxImm(%u)", id);
    // Vertex state is marked dirty even when the id is rejected and nothing is written.
    MarkVertexStateDirty();
    // A position matrix fills three rows, so ids up to 61 keep rows id to id+2 under 64, the same
    // bound the texture loader checks.
    if (id > 61) { ReportOnce("posmtx", "GXLoadPosMtxImm: bad matrix id %u", id); return; }
    std::memcpy(g.xfMtx[id], mtx, sizeof(f32) * 12);
}

extern "C" void GXLoadNrmMtxImm(const f32 mtx[3][4], u32 id)
{
    GX_TRACE("GXLoadNrmMtxImm(%u)", id);
    MarkVertexStateDirty();
    // Normal matrices take three rows, so id 29 is the last whose rows (29–31) fit.
    if (id > 29) { ReportOnce("nrmmtx", "GXLoadNrmMtxImm: bad matrix id %u", id); return; }
    // Only the first three columns of each source row are copied; the translation column is
    // dropped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.nrmMtx[id + r][c] = mtx[r][c];
}

extern "C" void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id)
{
    GX_TRACE("GXLoadNrmMtxImm3x3(%u)", id);
    MarkVertexStateDirty();
    if (id > 29) { ReportOnce("nrmmtx", "GXLoadNrmMtxImm: bad matrix id %u", id); return; }
    // Shares the "nrmmtx" report key and message with GXLoadNrmMtxImm, so a bad id here is
    // reported under that name.
    std::memcpy(g.nrmMtx[id], mtx, sizeof(f32) * 9);
}

extern "C" void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type)
{
    GX_TRACE("GXLoadTexMtxImm(%u, %d)", id, type);
    MarkVertexStateDirty();
    // Any type other than GX_MTX2x4 is loaded as three rows.
    const int rows = type == GX_MTX2x4 ? 2 : 3;
    // Ids 64 to 125 name post-transform matrices, which must be 3×4. For example, id 64 goes to
    // ptMtx[0].
    if (id >= 64) {
        if (id > 125 || type != GX_MTX3x4) { ReportOnce("ptmtx", "GXLoadTexMtxImm: bad post matrix %u", id); return; }
        std::memcpy(g.ptMtx[id - 64], mtx, sizeof(f32) * 12);
        return;
    }
    // The rows must end by 64. For example, id 62 is accepted as 2×4 (rows 62–63) but rejected as
    // 3×4.
    if (id + rows > 64) { ReportOnce("texmtx", "GXLoadTexMtxImm: bad matrix id %u", id); return; }
    std::memcpy(g.xfMtx[id], mtx, sizeof(f32) * 4 * rows);
}

extern "C" void GXSetCurrentMtx(u32 id)
{
    GX_TRACE("GXSetCurrentMtx(%u)", id);
    // Only ids 0–61 are stored, since a position matrix needs three rows below 64.
    if (id > 61) { ReportOnce("curmtx", "GXSetCurrentMtx: bad matrix id %u", id); return; }
    g.curPosMtx = id;
}

extern "C" void GXSetProjection(const f32 m[4][4], GXProjectionType type)
{
    GX_TRACE("GXSetProjection(%d)", type);
    MarkVertexStateDirty();
    // Only six terms are kept: the diagonal scales m00, m11 and m22, m23, and the x and y offsets.
    g.projType = type;
    g.proj[0] = m[0][0];
    g.proj[2] = m[1][1];
    g.proj[4] = m[2][2];
    g.proj[5] = m[2][3];
    // Orthographic matrices carry their x and y offsets in the translation column (column 3),
    // perspective ones in column 2. This is why the source column depends on type.
    if (type == GX_ORTHOGRAPHIC) { g.proj[1] = m[0][3]; g.proj[3] = m[1][3]; }
    else { g.proj[1] = m[0][2]; g.proj[3] = m[1][2]; }
}

extern "C" void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz)
{
    GX_TRACE("GXSetViewport(%g, %g, %g, %g, %g, %g)", left, top, wd, ht, nearz, farz);
    MarkVertexStateDirty();
    const f32 v[6] = {left, top, wd, ht, nearz, farz};
    std::memcpy(g.vp, v, sizeof v);
}

extern "C" void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field)
{
    // The lower field (0) is drawn half a line higher.
    GXSetViewport(left, field == 0 ? top - 0.5f : top, wd, ht, nearz, farz);
}

extern "C" void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht)
{
    GX_TRACE("GXSetScissor(%u, %u, %u, %u)", left, top, wd, ht);
    MarkVertexStateDirty();
    g.scissor[0] = s32(left);
    g.scissor[1] = s32(top);
    // The stored right and bottom are inclusive. For example, left 10 with wd 100 gives 10..109,
    // and wd 0 gives a right edge one left of left, an empty range.
    g.scissor[2] = s32(left + wd) - 1;
    g.scissor[3] = s32(top + ht) - 1;
}

// NOTE: primitives are always clipped (near, far and a guard band): with clipping off the
// processor would draw garbage for vertices behind the eye, which nothing relies on.
extern "C" void GXSetClipMode(GXClipMode mode)
{
    GX_TRACE("GXSetClipMode(%d)", mode);
    g.clipMode = mode;
}

extern "C" void GXSetCullMode(GXCullMode mode)
{
    GX_TRACE("GXSetCullMode(%d)", mode);
    MarkVertexStateDirty();
    g.cullMode = mode;
}

// ---- Lighting --------------------------------------------------------------------------------
extern "C" void GXSetNumChans(u8 n)
{
    GX_TRACE("GXSetNumChans(%u)", n);
    MarkVertexStateDirty();
    // Counts above 2 are clamped. For example, 3 becomes 2.
    g.numChans = n > 2 ? 2 : n;
    MarkPixelStateDirty();
}

extern "C" void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc,
                              u32 lightMask, GXDiffuseFn diffFn, GXAttnFn attnFn)
{
    GX_TRACE("GXSetChanCtrl(%d, %u, %d, %d, 0x%x, %d, %d)", chan, enable, ambSrc, matSrc, lightMask, diffFn, attnFn);
    MarkVertexStateDirty();
    // lightMask is narrowed to u8, which holds one bit for each of the eight lights.
    const ChanCtrl c{enable, u8(ambSrc), u8(matSrc), u8(lightMask), u8(diffFn), u8(attnFn), {0, 0}};
    switch (chan) {
    // The channel id indexes chan directly. The combined ids write slots 0 and 2 or 1 and 3, so
    // slots 0–1 hold colour and 2–3 hold alpha.
    case GX_COLOR0: case GX_COLOR1: case GX_ALPHA0: case GX_ALPHA1: g.chan[chan] = c; break;
    case GX_COLOR0A0: g.chan[0] = c; g.chan[2] = c; break;
    case GX_COLOR1A1: g.chan[1] = c; g.chan[3] = c; break;
    default: ReportOnce("chanctrl", "GXSetChanCtrl: bad channel %d", chan); break;
    }
}

// dst has one row per channel pair. The colour ids write RGB only, the alpha ids write A only, and
// the combined ids write all four bytes.
static void SetChanColor(u8 (*dst)[4], GXChannelID chan, GXColor c, const char* name)
{
    const u8 v[4] = {c.r, c.g, c.b, c.a};
    switch (chan) {
    case GX_COLOR0: std::memcpy(dst[0], v, 3); break;
    case GX_COLOR1: std::memcpy(dst[1], v, 3); break;
    case GX_ALPHA0: dst[0][3] = c.a; break;
    case GX_ALPHA1: dst[1][3] = c.a; break;
    case GX_COLOR0A0: std::memcpy(dst[0], v, 4); break;
    case GX_COLOR1A1: std::memcpy(dst[1], v, 4); break;
    // The function name doubles as the report key, so the ambient and material setters each report
    // a bad channel once.
    default: ReportOnce(name, "%s: bad channel %d", name, chan); break;
    }
}

extern "C" void GXSetChanAmbColor(GXChannelID chan, GXColor c)
{
    GX_TRACE("GXSetChanAmbColor(%d, %u, %u, %u, %u)", chan, c.r, c.g, c.b, c.a);
    MarkVertexStateDirty();
    SetChanColor(g.ambColor, chan, c, "GXSetChanAmbColor");
}

extern "C" void GXSetChanMatColor(GXChannelID chan, GXColor c)
{
    GX_TRACE("GXSetChanMatColor(%d, %u, %u, %u, %u)", chan, c.r, c.g, c.b, c.a);
    MarkVertexStateDirty();
    SetChanColor(g.matColor, chan, c, "GXSetChanMatColor");
}

extern "C" void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) { lt->pos[0] = x; lt->pos[1] = y; lt->pos[2] = z; }
// The direction is kept pointing back toward the light, as the spot term compares it with the
// vertex-to-light vector.
extern "C" void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) { lt->dir[0] = -nx; lt->dir[1] = -ny; lt->dir[2] = -nz; }
extern "C" void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2)
{
    lt->a0 = a0; lt->a1 = a1; lt->a2 = a2; lt->k0 = k0; lt->k1 = k1; lt->k2 = k2;
}
extern "C" void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2) { lt->a0 = a0; lt->a1 = a1; lt->a2 = a2; }
extern "C" void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2) { lt->k0 = k0; lt->k1 = k1; lt->k2 = k2; }
extern "C" void GXInitLightColor(GXLightObj* lt, GXColor c) { lt->color = c; }

extern "C" void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light)
{
    GX_TRACE("GXLoadLightObjImm(0x%x)", light);
    MarkVertexStateDirty();
    int index = -1;
    // The id must be exactly one of the low eight bits. For example, 0x4 gives index 2, while a
    // mask with several bits such as 0x3 matches nothing and is rejected.
    for (int i = 0; i < 8; ++i)
        if (u32(light) == (1u << i)) index = i;
    if (index < 0) { ReportOnce("light", "GXLoadLightObjImm: bad light id 0x%x", light); return; }
    Light& l = g.lights[index];
    // The light object's fields are copied into the state, so later edits to lt take effect only
    // after another load.
    std::memcpy(l.pos, lt->pos, sizeof l.pos);
    std::memcpy(l.dir, lt->dir, sizeof l.dir);
    l.a[0] = lt->a0; l.a[1] = lt->a1; l.a[2] = lt->a2;
    l.k[0] = lt->k0; l.k[1] = lt->k1; l.k[2] = lt->k2;
    l.color[0] = lt->color.r; l.color[1] = lt->color.g; l.color[2] = lt->color.b; l.color[3] = lt->color.a;
}

// ---- Texture coordinates ---------------------------------------------------------------------
extern "C" void GXSetNumTexGens(u8 n)
{
    GX_TRACE("GXSetNumTexGens(%u)", n);
    MarkVertexStateDirty();
    // Counts above 8 are clamped to 8.
    g.numTexGens = n > 8 ? 8 : n;
    MarkPixelStateDirty();
}

extern "C" void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx,
                                  GXBool normalize, u32 postMtx)
{
    GX_TRACE("GXSetTexCoordGen2(%d, %d, %d, %u, %u, %u)", dst, func, src, mtx, normalize, postMtx);
    MarkVertexStateDirty();
    // The cast to u32 makes a negative id fail this test as well.
    if (u32(dst) >= 8) { ReportOnce("texgen", "GXSetTexCoordGen2: bad coordinate %d", dst); return; }
    // An unsupported generation type is still stored after the one-time report.
    if (func != GX_TG_MTX3x4 && func != GX_TG_MTX2x4)
        ReportOnce("texgenfunc", "GXSetTexCoordGen2: generation type %d not supported (identity used)", func);
    g.texGen[dst] = TexGen{u8(func), u8(src), normalize, 0, mtx, postMtx};
    MarkPixelStateDirty();
}

extern "C" void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx)
{
    GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}

// ---- Texture combiner ------------------------------------------------------------------------
static bool StageOk(u32 stage, const char* name)
{
    // Each caller passes its own name as the report key, so each setter reports a bad stage once.
    if (stage < 16) return true;
    ReportOnce(name, "%s: bad stage %u", name, stage);
    return false;
}

extern "C" void GXSetNumTevStages(u8 n)
{
    GX_TRACE("GXSetNumTevStages(%u)", n);
    // The count is kept within 1–16. For example, 0 becomes 1 and 20 becomes 16.
    g.numTevStages = n < 1 ? 1 : (n > 16 ? 16 : n);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color)
{
    GX_TRACE("GXSetTevOrder(%d, %d, %u, %d)", stage, coord, map, color);
    if (!StageOk(stage, "GXSetTevOrder")) return;
    TevStage& t = g.tev[stage];
    t.texCoord = u8(coord);
    t.texMap = u8(map & 0xFF);
    // Texturing is on only when map has no GX_TEX_DISABLE bit, its low byte names one of maps 0–7,
    // and the coordinate is below 8. Only the low byte is kept in texMap.
    t.texEnabled = (map & GX_TEX_DISABLE) == 0 && (map & 0xFF) < 8 && u32(coord) < 8;
    t.chan = u8(color);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d)
{
    GX_TRACE("GXSetTevColorIn(%d, %d, %d, %d, %d)", stage, a, b, c, d);
    if (!StageOk(stage, "GXSetTevColorIn")) return;
    TevStage& t = g.tev[stage];
    // Colour inputs keep four bits and alpha inputs three, so out-of-range values wrap instead of
    // being rejected.
    t.ca = u8(a & 15); t.cb = u8(b & 15); t.cc = u8(c & 15); t.cd = u8(d & 15);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d)
{
    GX_TRACE("GXSetTevAlphaIn(%d, %d, %d, %d, %d)", stage, a, b, c, d);
    if (!StageOk(stage, "GXSetTevAlphaIn")) return;
    TevStage& t = g.tev[stage];
    t.aa = u8(a & 7); t.ab = u8(b & 7); t.ac = u8(c & 7); t.ad = u8(d & 7);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out)
{
    GX_TRACE("GXSetTevColorOp(%d, %d, %d, %d, %u, %d)", stage, op, bias, scale, clamp, out);
    if (!StageOk(stage, "GXSetTevColorOp")) return;
    TevStage& t = g.tev[stage];
    // The output register keeps two bits, naming one of four registers.
    t.cop = u8(op & 15); t.cbias = u8(bias & 3); t.cscale = u8(scale & 3); t.cclamp = clamp ? 1 : 0; t.cout = u8(out & 3);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out)
{
    GX_TRACE("GXSetTevAlphaOp(%d, %d, %d, %d, %u, %d)", stage, op, bias, scale, clamp, out);
    if (!StageOk(stage, "GXSetTevAlphaOp")) return;
    TevStage& t = g.tev[stage];
    t.aop = u8(op & 15); t.abias = u8(bias & 3); t.ascale = u8(scale & 3); t.aclamp = clamp ? 1 : 0; t.aout = u8(out & 3);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevOp(GXTevStageID stage, GXTevMode mode)
{
    GX_TRACE("GXSetTevOp(%d, %d)", stage, mode);
    // Stage 0 has no earlier stage, so its "previous" inputs are the rasterised colour and alpha.
    const GXTevColorArg cprev = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    const GXTevAlphaArg aprev = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode) {
    case GX_MODULATE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, cprev, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aprev, GX_CA_ZERO);
        break;
    case GX_DECAL:
        GXSetTevColorIn(stage, cprev, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aprev);
        break;
    case GX_BLEND:
        GXSetTevColorIn(stage, cprev, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aprev, GX_CA_ZERO);
        break;
    case GX_REPLACE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        break;
    case GX_PASSCLR:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, cprev);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aprev);
        break;
    // A bad mode returns here, leaving the stage's inputs and operations unchanged.
    default: ReportOnce("tevop", "GXSetTevOp: bad mode %d", mode); return;
    }
    // Every preset shares the same operation: add with no bias, scale 1, clamped, written to the
    // previous register.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

extern "C" void GXSetTevColor(GXTevRegID id, GXColor c)
{
    GX_TRACE("GXSetTevColor(%d, %u, %u, %u, %u)", id, c.r, c.g, c.b, c.a);
    // id & 3 wraps any id onto the four registers. The registers are signed 16-bit, so 8-bit
    // colours and S10 values share them.
    s16* r = g.tevReg[id & 3];
    r[0] = c.r; r[1] = c.g; r[2] = c.b; r[3] = c.a;
    MarkPixelStateDirty();
}

extern "C" void GXSetTevColorS10(GXTevRegID id, GXColorS10 c)
{
    GX_TRACE("GXSetTevColorS10(%d, %d, %d, %d, %d)", id, c.r, c.g, c.b, c.a);
    // Values are clamped to the signed range −1024..1023. For example, 1500 becomes 1023 and −2000
    // becomes −1024.
    auto clip = [](s16 v) { return s16(v < -1024 ? -1024 : (v > 1023 ? 1023 : v)); };
    s16* r = g.tevReg[id & 3];
    r[0] = clip(c.r); r[1] = clip(c.g); r[2] = clip(c.b); r[3] = clip(c.a);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevKColor(GXTevKColorID id, GXColor c)
{
    GX_TRACE("GXSetTevKColor(%d, %u, %u, %u, %u)", id, c.r, c.g, c.b, c.a);
    u8* k = g.kColor[id & 3];
    k[0] = c.r; k[1] = c.g; k[2] = c.b; k[3] = c.a;
    MarkPixelStateDirty();
}

extern "C" void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel)
{
    GX_TRACE("GXSetTevKColorSel(%d, %d)", stage, sel);
    if (!StageOk(stage, "GXSetTevKColorSel")) return;
    // The selector keeps five bits; the swap selectors below keep two.
    g.tev[stage].kcsel = u8(sel & 31);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel)
{
    GX_TRACE("GXSetTevKAlphaSel(%d, %d)", stage, sel);
    if (!StageOk(stage, "GXSetTevKAlphaSel")) return;
    g.tev[stage].kasel = u8(sel & 31);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel)
{
    GX_TRACE("GXSetTevSwapMode(%d, %d, %d)", stage, rasSel, texSel);
    if (!StageOk(stage, "GXSetTevSwapMode")) return;
    g.tev[stage].rasSwap = u8(rasSel & 3);
    g.tev[stage].texSwap = u8(texSel & 3);
    MarkPixelStateDirty();
}

extern "C" void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan r, GXTevColorChan gg, GXTevColorChan b, GXTevColorChan a)
{
    GX_TRACE("GXSetTevSwapModeTable(%d, %d, %d, %d, %d)", table, r, gg, b, a);
    // table & 3 wraps onto the four tables; each entry names the source channel 0–3 for r, g, b
    // and a.
    u8* t = g.swapTable[table & 3];
    t[0] = u8(r & 3); t[1] = u8(gg & 3); t[2] = u8(b & 3); t[3] = u8(a & 3);
    MarkPixelStateDirty();
}

// Records nothing, since indirect stages are not kept.
extern "C" void GXSetTevDirect(GXTevStageID stage) { GX_TRACE("GXSetTevDirect(%d)", stage); }
extern "C" void GXSetNumIndStages(u8 n)
{
    GX_TRACE("GXSetNumIndStages(%u)", n);
    // Nothing is stored; only a nonzero count is reported, and only once.
    if (n) ReportOnce("ind", "GXSetNumIndStages: indirect texturing is not supported");
}

// ---- Pixel operations ------------------------------------------------------------------------
extern "C" void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op)
{
    GX_TRACE("GXSetBlendMode(%d, %d, %d, %d)", type, src, dst, op);
    // Each field is masked to its width rather than rejected, so out-of-range values wrap.
    g.blendType = u8(type & 3); g.blendSrc = u8(src & 7); g.blendDst = u8(dst & 7); g.logicOp = u8(op & 15);
    MarkPixelStateDirty();
}

extern "C" void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1)
{
    GX_TRACE("GXSetAlphaCompare(%d, %u, %d, %d, %u)", comp0, ref0, op, comp1, ref1);
    g.alphaComp0 = u8(comp0 & 7); g.alphaRef0 = ref0; g.alphaOp = u8(op & 3);
    g.alphaComp1 = u8(comp1 & 7); g.alphaRef1 = ref1;
    MarkPixelStateDirty();
}

extern "C" void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable)
{
    GX_TRACE("GXSetZMode(%u, %d, %u)", compareEnable, func, updateEnable);
    // The booleans are normalised to 0 or 1.
    g.zEnable = compareEnable ? 1 : 0; g.zFunc = u8(func & 7); g.zUpdate = updateEnable ? 1 : 0;
    MarkPixelStateDirty();
}

extern "C" void GXSetZCompLoc(GXBool beforeTex)
{
    GX_TRACE("GXSetZCompLoc(%u)", beforeTex);
    g.zBeforeTex = beforeTex ? 1 : 0;
    MarkPixelStateDirty();
}

extern "C" void GXSetColorUpdate(GXBool enable)
{
    GX_TRACE("GXSetColorUpdate(%u)", enable);
    g.colorUpdate = enable ? 1 : 0;
    MarkPixelStateDirty();
}

extern "C" void GXSetAlphaUpdate(GXBool enable)
{
    GX_TRACE("GXSetAlphaUpdate(%u)", enable);
    g.alphaUpdate = enable ? 1 : 0;
    MarkPixelStateDirty();
}

extern "C" void GXSetDstAlpha(GXBool enable, u8 alpha)
{
    GX_TRACE("GXSetDstAlpha(%u, %u)", enable, alpha);
    g.dstAlphaEnable = enable ? 1 : 0; g.dstAlpha = alpha;
    MarkPixelStateDirty();
}

extern "C" void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt)
{
    GX_TRACE("GXSetPixelFmt(%d, %d)", pixFmt, zFmt);
    if (pixFmt != GX_PF_RGB8_Z24 && pixFmt != GX_PF_RGBA6_Z24)
        ReportOnce("pixfmt", "GXSetPixelFmt: format %d not supported (RGB8 used)", pixFmt);
    // Any format other than RGBA6_Z24 is stored as RGB8_Z24; only these two formats avoid the
    // report.
    g.pixelFmt = pixFmt == GX_PF_RGBA6_Z24 ? GX_PF_RGBA6_Z24 : GX_PF_RGB8_Z24;
    g.zFmt = u8(zFmt);
    MarkPixelStateDirty();
}

// NOTE: dithering only matters for the reduced formats; the RGBA6 shadow pass is drawn
// without it (its colours are black and the alpha is all or nothing).
extern "C" void GXSetDither(GXBool dither) { GX_TRACE("GXSetDither(%u)", dither); g.dither = dither; }
extern "C" void GXSetFieldMode(GXBool fieldMode, GXBool half)
{
    GX_TRACE("GXSetFieldMode(%u, %u)", fieldMode, half);
    // The half argument is ignored; only the field mode is recorded.
    g.fieldMode = fieldMode;
}

// The texture offset argument is ignored; only the width or size is recorded.
extern "C" void GXSetLineWidth(u8 width, GXTexOffset) { GX_TRACE("GXSetLineWidth(%u)", width); MarkVertexStateDirty(); g.lineWidth = width; }
extern "C" void GXSetPointSize(u8 size, GXTexOffset) { GX_TRACE("GXSetPointSize(%u)", size); MarkVertexStateDirty(); g.pointSize = size; }

// ---- Host seams --------------------------------------------------------------------------------
void GXHostTraceEnable(bool on) { traceOn = on; }
void GXHostTraceClear(void) { traceLines.clear(); }
size_t GXHostTraceSize(void) { return traceLines.size(); }
// An index past the end returns an empty string instead of failing.
const char* GXHostTraceLine(size_t i) { return i < traceLines.size() ? traceLines[i].c_str() : ""; }
// Queued rasterisation is flushed first, so the copied counters include it.
void GXHostGetStats(GXHostStats* out) { FlushRaster(); *out = stats; }
void GXHostResetStats(void) { stats = GXHostStats{}; }
void GXHostSetProfiling(bool on) { profiling = on; }
void GXHostSetChunkTiming(bool on) { SetChunkTiming(on); }
void GXHostSetThreads(u32 threads) { SetRasterThreads(threads); }
u32 GXHostGetThreads(void) { return GetRasterThreads(); }
void GXHostSetDeferredRuns(bool on)
{
    // Flushing before the switch makes queued work finish under the old mode. The run measures are
    // then reset so they start fresh under the new one.
    FlushRaster();
    deferredRuns = on;
    ResetRunMeasures();
}
