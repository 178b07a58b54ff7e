// GxRasterInternal.h: what the rasteriser's files share: the per-draw snapshot of the pixel
// state, the batch of pixels waiting to be shaded, and the entry points between the steps.
// Steps and files: GxRasterSetup.cpp (snapshots, triangle setup) -> GxRaster.cpp (binning
// into tiles, the flush) -> GxRasterSpan.cpp (per tile: triangle rows, early depth, batching)
// -> GxRasterShade.cpp (per batch: interpolation, combiner stages, alpha test, blending),
// which calls GxRasterSample.cpp (texture sampling); GxRasterPool.cpp runs the work on the
// rasteriser's threads. Pixels of one triangle are shaded in batches of up to 128, each step
// a tight loop over the batch, so the per-draw configuration is decoded once per batch
// rather than once per pixel.
#pragma once

// The hot loops are cloned for AVX2. ThreadSanitizer builds (POMMET_NO_TARGET_CLONES) take
// the plain ones: the clones' resolvers run before the sanitizer is set up and crash.
#ifdef POMMET_NO_TARGET_CLONES
#define POMMET_TARGET_CLONES
#else
#define POMMET_TARGET_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#include "GxInternal.h"
#include <atomic>
#include <type_traits>
#include <vector>

namespace gx {

constexpr int kBatch = 128;
constexpr int kTileW = 64, kTileH = 32;                  // small tiles keep every thread busy
constexpr int kTilesX = (kEfbWidth + kTileW - 1) / kTileW;
constexpr int kTilesY = (kEfbHeight + kTileH - 1) / kTileH;
constexpr int kTiles = kTilesX * kTilesY;
inline const bool hasAvx2 = __builtin_cpu_supports("avx2");

// ---- the per-draw snapshot (GxRasterSetup.cpp) ------------------------------------------
struct TexUse { u8 map, coord; Sampler s; };
struct DrawState {
    AttrLayout layout;
    u32 nAttr;
    u32 numStages;
    TevStage st[16];
    s16 reg[4][4];
    s16 konstC[16][3];
    s16 konstA[16];
    s8 stageTex[16];          // texture use of each stage, -1 none
    s8 stageRas[16];          // colour channel of each stage, -1 zero
    u8 rasSwz[16][4], texSwz[16][4];   // swap tables folded in: source component per output
    TexUse tex[16];
    u32 numTex;
    u32 coordsUsed;           // bit per texture coordinate read
    u32 chansUsed;            // bit per colour channel read
    u8 alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1, alphaTrivial;
    u8 zEnable, zFunc, zUpdate, zEarly;
    u8 blendType, blendSrc, blendDst, logicOp;
    u8 colorUpdate, alphaUpdate, dstAlphaEnable, dstAlpha;
    u8 rgba6, fastWrite;           // fastWrite: no test, blend or mask after the combiner
    u8 rasComps[2];                // per colour channel, bit per component the stages read
    u8 shape;                      // a combiner shading has a fused loop for (PixelShape), or 0
    u32 planeMask;                 // bit per rasterised attribute float that is read
    u8 alphaPass[256];             // the alpha test's answer for each alpha
};

// Snapshots are compared and copied as bytes: plain data, zero-filled before use.
static_assert(std::is_trivially_copyable_v<DrawState>);
static_assert(std::is_trivially_copyable_v<Tri>);
extern std::vector<DrawState> states;     // indexed by Tri::state
void KeepOnlyCurrentDrawState();           // after a flush: the current snapshot becomes 0

// ---- pixel pipeline ----------------------------------------------------------------------
// Pixels waiting to be shaded: consecutive triangles of one snapshot share a batch, each
// contributing a segment (its pixels keep submission order, so writes stay in order).
struct Batch {
    int n, nseg;
    u64 shaded;                    // pixels shaded since the tile began
    // While set: a bit per pixel of the tile (row y - failY0, bit x - failX0) whose colour
    // the alpha test kept from being written.
    u64* failRows;
    int failX0, failY0;
    s16 segStart[kBatch + 1];
    const Tri* segTri[kBatch];
    // one spare vector past the batch where the interpolation's whole-vector loops may reach
    s16 x[kBatch + 8], y[kBatch + 8];
    u32 z[kBatch];
    f32 fx[kBatch + 8], fy[kBatch + 8], w[kBatch + 8];
    f32 s[kBatch + 8], t[kBatch + 8];
    s32 ras[2][4][kBatch + 8];
    s32 tex[16][4][kBatch];
    s32 reg[4][4][kBatch];
    s32 tmp[3][kBatch];
};

// ---- tiles (GxRaster.cpp) ------------------------------------------------------------------
// Each geometry chunk (a run of consecutive primitives) bins its own triangles: per tile, a
// slice of `items` in submission order. A tile draws the chunks' slices in chunk order.
constexpr int kTileWords = (kTiles + 63) / 64;
struct ChunkBins {
    u32 start[kTiles + 1];
    u64 live[kTileWords];          // bit per tile with triangles: a few words for the flush to read
    std::vector<const Tri*> items;
    std::vector<u32> spans;        // each triangle's tiles, packed, while binning
};
static_assert(kTilesX <= 256 && kTilesY <= 256);
extern std::vector<ChunkBins*> chunkBins;       // the chunks of this flush
extern std::atomic<u64> testedTotal;            // pixels tested by the tiles of this flush
extern std::atomic<u64> shadedTotal;            // pixels shaded by them

// ---- steps -----------------------------------------------------------------------------------
void RasterTile(int tile);                       // GxRasterSpan.cpp: one tile, any thread
void ShadeBatch(const DrawState& d, Batch& b);   // GxRasterShade.cpp
void InitConstTable();
u8 PixelShape(const DrawState& d);               // GxRasterShade.cpp: d.shape from the rest of d
extern bool fusedShading;                        // the fused loops in use (GXHostSetFusedShading)
// GxRasterSample.cpp: b.tex[use] as components, or packed texels in b.tex[use][0]
void SampleTexture(const DrawState& d, Batch& b, u32 use, bool packed = false);

// The depth and alpha compare functions (GX_NEVER .. GX_ALWAYS).
inline bool Compare(u32 func, u32 a, u32 b)
{
    switch (func) {
    case GX_NEVER: return false;
    case GX_LESS: return a < b;
    case GX_EQUAL: return a == b;
    case GX_LEQUAL: return a <= b;
    case GX_GREATER: return a > b;
    case GX_NEQUAL: return a != b;
    case GX_GEQUAL: return a >= b;
    default: return true;
    }
}

// The end of a per-segment vector loop over [i0, i1): rounded up to whole vectors of eight
// while inside the batch's arrays.
inline int SegmentEnd(int i0, int i1)
{
    const int e = i0 + ((i1 - i0 + 7) & ~7);
    return e < kBatch ? e : kBatch;
}

// Shades what the batch holds and empties it.
inline void FlushBatch(const DrawState& d, Batch& b)
{
    if (b.n) ShadeBatch(d, b);
    b.shaded += u64(b.n);
    b.n = 0;
    b.nseg = 0;
}

} // namespace gx

namespace gx {
extern bool samplerShortcuts;                    // GxRasterSample.cpp (GXHostSetSamplerShortcuts)
} // namespace gx
