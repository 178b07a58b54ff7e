// GxRaster.cpp: the flush: every recorded primitive through the vertex pipeline and
// triangle setup, in chunks of consecutive primitives that each bin their own triangles into
// screen tiles (in submission order), then the tiles, each on one of the rasteriser's
// threads. See GxRasterInternal.h for the other steps.
#include "GxRasterInternal.h"
#include <algorithm>
#include <memory>

namespace gx {

std::vector<ChunkBins*> chunkBins;
std::atomic<u64> testedTotal{0}, shadedTotal{0};
bool deferredRuns = true;

static std::vector<std::unique_ptr<ChunkBins>> binStore;
static u32 geoJobs = 0;
static std::vector<u16> liveTiles;        // tiles with triangles, row by row
constexpr u32 kGeometryChunks = 64;

static void ResetQueues()
{
    chunkBins.clear();
    ResetGeometry();
    KeepOnlyCurrentDrawState();
}

// The tiles a triangle's bounding box touches (the box is inside the frame buffer).
static inline void TileSpan(const Tri& t, int& tx0, int& tx1, int& ty0, int& ty1)
{
    tx0 = t.minX / kTileW; tx1 = t.maxX / kTileW;
    ty0 = t.minY / kTileH; ty1 = t.maxY / kTileH;
}

// One chunk: its primitives set up, then their triangles counted per tile and placed. Most
// triangles touch one tile: their spans are kept from the count for the placing.
static void GeometryChunk(int chunk, void*)
{
    const u64 nChunks = chunkBins.size();
    const u32 j0 = u32(u64(geoJobs) * u64(chunk) / nChunks), j1 = u32(u64(geoJobs) * u64(chunk + 1) / nChunks);
    ChunkBins& bins = *chunkBins[size_t(chunk)];
    u32* count = bins.start + 1;
    std::fill_n(bins.start, kTiles + 1, 0u);
    std::vector<u32>& spans = bins.spans;
    spans.clear();
    for (u32 j = j0; j < j1; ++j) {
        if (!GeometryJobDone(j)) RunGeometryJob(j);
        TriSink& s = GeometrySink(j);
        for (const Tri& t : s.tris) {
            int tx0, tx1, ty0, ty1;
            TileSpan(t, tx0, tx1, ty0, ty1);
            spans.push_back(u32(tx0) | u32(tx1) << 8 | u32(ty0) << 16 | u32(ty1) << 24);
            if (tx0 == tx1 && ty0 == ty1) { ++count[ty0 * kTilesX + tx0]; continue; }
            for (int ty = ty0; ty <= ty1; ++ty)
                for (int tx = tx0; tx <= tx1; ++tx) ++count[ty * kTilesX + tx];
        }
    }
    if (streamTriangles) _mm_sfence();     // the triangles stored past the caches are seen by all
    std::fill_n(bins.live, kTileWords, 0ull);
    for (int t = 0; t < kTiles; ++t) {
        if (bins.start[t + 1]) bins.live[t >> 6] |= 1ull << (t & 63);
        bins.start[t + 1] += bins.start[t];
    }
    bins.items.resize(bins.start[kTiles]);
    u32 at[kTiles];
    std::copy_n(bins.start, kTiles, at);
    const Tri** items = bins.items.data();
    const u32* span = spans.data();
    for (u32 j = j0; j < j1; ++j)
        for (const Tri& t : GeometrySink(j).tris) {
            const u32 sp = *span++;
            const int tx0 = int(sp & 255), tx1 = int((sp >> 8) & 255), ty0 = int((sp >> 16) & 255), ty1 = int(sp >> 24);
            if (tx0 == tx1 && ty0 == ty1) { items[at[ty0 * kTilesX + tx0]++] = &t; continue; }
            for (int ty = ty0; ty <= ty1; ++ty)
                for (int tx = tx0; tx <= tx1; ++tx) items[at[ty * kTilesX + tx]++] = &t;
        }
}

static void TileJob(int i, void*) { RasterTile(liveTiles[size_t(i)]); }

void FlushRaster(bool copyFollows)
{
    if (!GeometryPending()) return;
    EnsureEfb();
    InitConstTable();
    const double t0 = profiling ? Now() : 0;
    // 1. every recorded primitive through the vertex pipeline, triangle setup and binning, in
    // parallel chunks; several chunks per thread even out primitives of different sizes, and
    // their number does not depend on the threads
    EndEarlyGeometry();
    const u32 jobs = GeometryJobCount();
    streamTriangles = GetRasterThreads() > 1;
    _mm_sfence();                        // the recorded vertices stored past the caches are seen by all
    geoJobs = jobs;
    const u32 nChunks = std::min<u32>(jobs, kGeometryChunks);
    while (binStore.size() < nChunks) binStore.emplace_back(new ChunkBins);
    chunkBins.clear();
    for (u32 c = 0; c < nChunks; ++c) chunkBins.push_back(binStore[c].get());
    RunParallel(int(nChunks), GeometryChunk, nullptr, Next::Job);
    for (u32 j = 0; j < jobs; ++j) {
        const TriSink& s = GeometrySink(j);
        stats.triangles += s.triangles;
        stats.culled += s.culled;
        stats.clipped += s.clipped;
    }
    // the tiles with work, row by row: each thread first draws its own band of rows (see
    // RunParallel), the rows it cleared and copied the frame before
    liveTiles.clear();
    u64 live[kTileWords] = {};
    for (const ChunkBins* b : chunkBins)
        for (int w = 0; w < kTileWords; ++w) live[w] |= b->live[w];
    for (int w = 0; w < kTileWords; ++w)
        for (u64 m = live[w]; m; m &= m - 1) liveTiles.push_back(u16(w * 64 + __builtin_ctzll(m)));
    const double t1 = profiling ? Now() : 0;
    if (profiling) stats.secSetup += t1 - t0;
    // 2. the tiles
    testedTotal = 0;
    shadedTotal = 0;
    RunParallel(int(liveTiles.size()), TileJob, nullptr, copyFollows ? Next::Job : Next::Nothing);
    stats.pixelsTested += testedTotal;
    stats.pixelsShaded += shadedTotal;
    ResetQueues();
    if (profiling) stats.secRaster += Now() - t1;
}

void DiscardRaster() { ResetQueues(); }

} // namespace gx
