// GxRaster.cpp: the flush: every recorded primitive through the vertex pipeline and
// triangle setup, binning into horizontal bands in submission order, then the bands, each
// on one of the rasteriser's threads. See GxRasterInternal.h for the other steps.
#include "GxRasterInternal.h"

namespace gx {

std::vector<const Tri*> bands[kBands];
std::atomic<u64> testedTotal{0};

static void ResetQueues()
{
    for (auto& b : bands) b.clear();
    ResetGeometry();
    KeepOnlyCurrentDrawState();
}

static void GeometryChunk(int chunk, void*)
{
    const u32 n = GeometryJobCount();
    for (u32 j = u32(chunk) * 8; j < n && j < u32(chunk) * 8 + 8; ++j) RunGeometryJob(j);
}

void FlushRaster()
{
    if (!GeometryPending()) return;
    EnsureEfb();
    InitConstTable();
    const double t0 = profiling ? Now() : 0;
    // 1. every recorded primitive through the vertex pipeline and triangle setup, in parallel
    const u32 jobs = GeometryJobCount();
    PrepareGeometrySinks();
    RunParallel(int((jobs + 7) / 8), GeometryChunk, nullptr);
    // 2. bins in submission order
    for (u32 j = 0; j < jobs; ++j) {
        TriSink& s = GeometrySink(j);
        stats.triangles += s.triangles;
        stats.culled += s.culled;
        stats.clipped += s.clipped;
        for (Tri& t : s.tris) {
            t.planes = s.planes.data() + t.planeOff;
            for (int b = t.minY / kBandH; b <= t.maxY / kBandH; ++b) bands[b].push_back(&t);
        }
    }
    const double t1 = profiling ? Now() : 0;
    if (profiling) stats.secSetup += t1 - t0;
    // 3. the bands
    testedTotal = 0;
    RunParallel(kBands, RasterBand, nullptr);
    stats.pixelsTested += testedTotal;
    ResetQueues();
    if (profiling) stats.secRaster += Now() - t1;
}

void DiscardRaster() { ResetQueues(); }

} // namespace gx
