// GxInternal.h: the software graphics processor's one state struct and the pieces of its
// pipeline. Setters only record into `gx::g`. A primitive, when it executes, fetches its
// vertices and is recorded with snapshots of the vertex and pixel state; a flush (any look at
// the frame buffer) then runs, on the rasteriser's threads: transform/lighting/texgen ->
// clip/cull -> triangle setup -> binning into screen tiles (in submission order) -> per tile:
// depth -> interpolation -> texture sampling -> combiner -> alpha test -> blend.
#pragma once
#include "Gx.h"
#include "HostGx.h"
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <vector>

namespace gx {

constexpr int kEfbWidth = 640;
constexpr int kEfbHeight = 528;
constexpr int kEfbStride = 1024;
constexpr int kMaxAttr = 32;         // rasterised attribute floats: 2 colours x 4 + 8 coords x 3

struct VtxAttrFmt { u8 cnt, type, frac, pad; };
struct ChanCtrl { u8 enable, ambSrc, matSrc, lightMask, diffFn, attnFn, pad[2]; };
struct TexGen { u8 func, src, normalize, pad; u32 mtx, postMtx; };
struct TevStage {
    u8 texCoord, texMap, chan, texEnabled;
    u8 ca, cb, cc, cd, cop, cbias, cscale, cclamp, cout;
    u8 aa, ab, ac, ad, aop, abias, ascale, aclamp, aout;
    u8 kcsel, kasel, rasSwap, texSwap;
};
struct Light { f32 pos[3], dir[3], a[3], k[3]; u8 color[4]; };
struct Tlut { u32 fmt; u32 n; u32 rgba[256]; u64 hash; };   // entries decoded to RGBA bytes

struct State {
    // vertex input
    u8 vcd[GX_VA_MAX_ATTR];
    VtxAttrFmt vat[8][GX_VA_MAX_ATTR];
    const u8* arrayBase[GX_VA_MAX_ATTR];
    u32 arrayStride[GX_VA_MAX_ATTR];
    // transform
    f32 xfMtx[64][4];       // position and texture matrices, by row (id = first row)
    f32 nrmMtx[32][3];
    f32 ptMtx[64][4];       // post-transform matrices (id - 64)
    u32 curPosMtx;
    u32 projType;
    f32 proj[6];
    f32 vp[6];              // left, top, width, height, near, far
    s32 scissor[4];         // left, top, right, bottom (inclusive)
    u32 cullMode, clipMode;
    u8 lineWidth, pointSize;
    // lighting
    u32 numChans;
    ChanCtrl chan[4];       // COLOR0, COLOR1, ALPHA0, ALPHA1
    u8 ambColor[2][4], matColor[2][4];
    Light lights[8];
    // texgen
    u32 numTexGens;
    TexGen texGen[8];
    // combiner
    u32 numTevStages;
    TevStage tev[16];
    s16 tevReg[4][4];
    u8 kColor[4][4];
    u8 swapTable[4][4];
    // pixel
    u8 blendType, blendSrc, blendDst, logicOp;
    u8 alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1;
    u8 zEnable, zFunc, zUpdate, zBeforeTex;
    u8 colorUpdate, alphaUpdate, dstAlphaEnable, dstAlpha;
    u8 pixelFmt, zFmt, dither, fieldMode;
    // textures
    GXTexObj texMap[8];
    u8 texMapLoaded[8];
    Tlut tlut[16];
    // copies
    u8 clearColor[4];
    u32 clearZ;
    u16 dispSrc[4];
    u16 dispDstW, dispDstH;
    f32 yScale;
    u8 copyAA, copyVF, vfilter[7];
    u16 texSrc[4];
    u16 texDstW, texDstH;
    u32 texDstFmt;
    u8 texDstMip;
};

extern State g;

// ---- frame buffer (colour 0xAARRGGBB and depth, 1,024 words per row)
extern u32* efbColor;
extern u32* efbDepth;
void EnsureEfb();

// ---- reports and trace
void ReportOnce(const char* key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
extern bool traceOn;
void TraceLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#define GX_TRACE(...) do { if (gx::traceOn) gx::TraceLine(__VA_ARGS__); } while (0)
extern GXHostStats stats;
extern bool profiling;
double Now();

// ---- command execution (GxGeometry.cpp)
void ExecuteCommands(const u8* data, u32 size, bool fromList);
u32 VertexSize(u32 fmt);

// Copies whole 16-byte pieces (both ends on 16-byte boundaries) to memory past this
// processor's caches, for data another processor reads next; a fence before handing it over
// (_mm_sfence) makes the stores seen.
inline void StreamCopy(void* to, const void* from, size_t bytes)
{
    __m128i* d = static_cast<__m128i*>(to);
    const __m128i* s = static_cast<const __m128i*>(from);
    for (size_t k = 0; k < bytes / 16; ++k) _mm_stream_si128(d + k, _mm_load_si128(s + k));
}

// ---- vertex pipeline (GxTransform.cpp)
struct alignas(16) VtxIn {  // one vertex while it is decoded
    f32 pos[3];
    f32 nrm[3];
    u8 clr[2][4];
    u8 pnIdx, pad[7];
    f32 tex[8][2];
    u8 texIdx[8];
};
// What is kept of a recorded vertex: its head (VtxIn up to tex[0]) always, its tail (the other
// coordinates and the matrix indices) only for formats that send any of those. The common
// vertex moves 48 bytes to the geometry threads, not 112.
struct alignas(16) VtxHead {
    f32 pos[3];
    f32 nrm[3];
    u8 clr[2][4];
    u8 pnIdx, pad[7];
    f32 tex0[2];
};
struct alignas(16) VtxTail {
    f32 tex[7][2];             // coordinates 1..7
    u8 texIdx[8];
};
static_assert(sizeof(VtxHead) == 48 && offsetof(VtxIn, tex[1]) == sizeof(VtxHead) &&
              offsetof(VtxHead, tex0) == offsetof(VtxIn, tex) && sizeof(VtxIn) == sizeof(VtxHead) + sizeof(VtxTail));
// The attributes a tail holds: the texture-matrix indices and coordinates 1..7.
constexpr u32 kVtxTailMask = ((1u << GX_VA_TEX0MTXIDX) * 0xFFu) | ((1u << GX_VA_TEX1) * 0x7Fu);
struct VtxSlots {
    VtxHead* head;
    VtxTail* tail;             // null when the primitive keeps no tails
    u32 first, tailFirst;      // tailFirst ~0 without tails
};
VtxSlots AllocVertices(u32 count, bool tails);      // valid until the next call; not cleared
void DrawPrimitive(u32 prim, const VtxSlots& slots, u32 count, u32 presentMask);   // records; drawn at flush
bool GeometryPending();
u32 GeometryJobCount();
void RunGeometryJob(u32 index);                    // any thread
bool RunEarlyGeometry();        // a worker looking out: sets up one recorded primitive, if any
void EndEarlyGeometry();        // the flush: no more early set-up until the next primitive
bool GeometryJobDone(u32 index);   // set up early, after EndEarlyGeometry
void ResetGeometry();
void MarkVertexStateDirty();   // a setter changed what the vertex stage snapshots per primitive

// ---- textures (GxTexture.cpp)
struct TexLevel { const u32* texels; s32 w, h; };    // RGBA bytes in a u32 (R low)
struct TexImage { TexLevel level[11]; s32 levels; };
struct Sampler {
    const TexImage* img;
    u8 wrapS, wrapT, minFilter, magFilter;
    f32 minLod, maxLod, lodBias;
    bool mip, needLod;
};
bool PrepareSampler(u32 map, Sampler* out);       // false when nothing valid is loaded
void InvalidateTextureRange(const void* begin, size_t bytes);
void TrimTextureCache();
void DecodeTexture(const u8* src, u32 fmt, s32 w, s32 h, const u32* tlut, u32* out);   // one level
u32 TextureLevelSize(u32 fmt, u32 w, u32 h);
u32 DecodeTlutEntry(u32 fmt, u16 v);

// ---- rasteriser (GxRaster*.cpp; their shared parts in GxRasterInternal.h)
struct ScreenVtx { f32 x, y, z, iw; f32 a[kMaxAttr]; };   // a[] already multiplied by iw
struct AttrLayout {
    u8 nColor;              // colour channels rasterised (0..2), 4 floats each at 0, 4
    u8 nCoord;              // texture coordinates, 3 floats each from 8
    u8 coordProjective;     // bit i: coordinate i has a varying q
    u8 perspective;
};
void BeginDrawState(const AttrLayout& layout);   // snapshots pixel state when it changed
u32 CurrentDrawState();
u32 CurrentPlaneMask();          // the attribute planes the current snapshot reads
void MarkPixelStateDirty();
// floor(M / D) for D > 0, kept exact while M grows by a fixed step per row; kind 1 bounds a
// span on the left (x >= -q), 2 on the right (x <= q), 0 is a horizontal edge (row inside
// while r >= 0, r growing by dr).
struct EdgeStep {
    s64 q, r, d, dq, dr;
    s32 kind, pad;
    void Next() { q += dq; r += dr; if (kind && r >= d) { r -= d; ++q; } }
};
struct alignas(16) Tri {
    s32 minX, maxX, minY, maxY;
    EdgeStep edge[3];              // the edge functions at row minY
    f32 ox, oy;                    // plane origin (vertex 0)
    f32 zlo;                       // no covered pixel's depth is below this (NaN: unknown)
    u32 state;
    const f32* planes;             // z, 1/w (3 floats each), then per attribute k: the value at the
                                   // origin at [6 + k], d/dx at [6 + n + k], d/dy at [6 + 2n + k]
                                   // with n = PlaneStride(attributes)
};
constexpr u32 PlaneStride(u32 nAttr) { return (nAttr + 3) & ~3u; }   // whole vectors of four
constexpr u32 PlaneFloats(u32 nAttr) { return 8 + 3 * PlaneStride(nAttr); }   // z and 1/w padded to 8, then the attributes
constexpr u32 kMaxPlaneFloats = PlaneFloats(kMaxAttr);
// Attribute planes of a primitive's triangles, in blocks that stay where they are while more
// are added (triangles point into them), each plane set on a 16-byte boundary. Blocks start
// small (most primitives have a few triangles) and double.
class PlaneBuf {
public:
    void clear() { block = 0; used = 0; }
    f32* Grow(u32 n)
    {
        if (block < blocks.size() && used + n > Capacity(block)) { ++block; used = 0; }
        if (block == blocks.size()) blocks.emplace_back(new f32[Capacity(block)]);
        f32* p = blocks[block].get() + used;
        used += n;
        return p;
    }
private:
    static constexpr u32 kFirstBlock = 512, kLastBlock = 16384;   // floats
    static u32 Capacity(size_t k) { return k < 5 ? kFirstBlock << k : kLastBlock; }
    std::vector<std::unique_ptr<f32[]>> blocks;
    size_t block = 0;
    u32 used = 0;
};
static_assert(kMaxPlaneFloats <= 512 && __STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);
// A primitive's set-up triangles: grows without constructing what setup writes.
class TriBuf {
public:
    void clear() { used = 0; }
    Tri* Add()
    {
        if (used == store.size()) store.resize(std::max<size_t>(4, 2 * store.size()));
        return &store[used++];
    }
    const Tri* begin() const { return store.data(); }
    const Tri* end() const { return store.data() + used; }
private:
    std::vector<Tri> store;
    size_t used = 0;
};
struct TriSink {                   // one primitive's triangles, set up by a geometry worker
    TriBuf tris;
    PlaneBuf planes;
    u32 state, nAttr, planeMask;
    s32 scissor[4];
    u64 triangles, culled, clipped;
};
// With several threads the set-up triangles go to memory past this processor's caches: the
// thread that draws them is elsewhere, and taking back lines another processor has read
// stalls setup (see SetupTriangle).
extern bool streamTriangles;
TriSink& GeometrySink(u32 job);
void SetupTriangle(TriSink& out, const ScreenVtx& a, const ScreenVtx& b, const ScreenVtx& c);
void FlushRaster(bool copyFollows = false);   // draws everything queued; returns when done
extern bool deferredRuns;      // see GXHostSetDeferredRuns
void ResetRunMeasures();       // every tile's next run deferred and measured
void DiscardRaster();
void SetRasterThreads(u32 n);
// What comes after a parallel job: nothing known, another job right away, or the next frame
// (the job ends the display copy): the workers look out for what comes instead of sleeping.
enum class Next : u8 { Nothing, Job, Frame };
// fn(0 .. chunks-1) on all threads
void RunParallel(int chunks, void (*fn)(int, void*), void* ctx, Next next = Next::Nothing);
u32 GetRasterThreads();
void SetChunkTiming(bool on);       // see GXHostSetChunkTiming

// Per-draw shortcuts (GXHostSetDrawShortcuts); the vertex formats changed behind the setters.
extern bool drawShortcuts;
void MarkVertexFormatDirty();

} // namespace gx
