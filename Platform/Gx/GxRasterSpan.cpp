// GxRasterSpan.cpp: one band's triangles, row by row: the span of each row from the edge
// steppers, depth at each pixel, the early depth test (AVX2 or scalar) and the surviving
// pixels appended to the batch, shaded whenever it fills or the snapshot changes.
#include "GxRasterInternal.h"
#include <algorithm>
#include <memory>
#include <immintrin.h>

namespace gx {

static inline __attribute__((always_inline)) void Append(const DrawState& d, const Tri& tr, Batch& b, s16 x, s16 y, u32 z)
{
    if (b.nseg == 0 || b.segTri[b.nseg - 1] != &tr) {
        b.segTri[b.nseg] = &tr;
        b.segStart[b.nseg] = s16(b.n);
        ++b.nseg;
    }
    const int k = b.n++;
    b.x[k] = x; b.y[k] = y; b.z[k] = z;
    if (b.n == kBatch) FlushBatch(d, b);
}

// One row span [xl, xr]: depth of each pixel, the early depth test, and the survivors
// appended to the batch. ZM: 0 no early test, 1 less-equal with write, 2 less-equal without
// write, 3 any other test.
template <int ZM>
static inline void SpanScalar(const DrawState& d, const Tri& tr, Batch& b, int y, s64 xl, s64 xr, f32 zrow, f32 dz,
                              u32* depthRow)
{
    for (s64 x = xl; x <= xr; ++x) {
        const f32 fx = f32(x) + 0.5f - tr.ox;
        f32 zf = zrow + dz * fx;
        zf = zf > 0.0f ? (zf < 16777215.0f ? zf : 16777215.0f) : 0.0f;
        const u32 z = u32(zf);
        if (ZM == 1) { u32& dd = depthRow[x]; if (z > dd) continue; dd = z; }
        else if (ZM == 2) { if (z > depthRow[x]) continue; }
        else if (ZM == 3) {
            u32& dd = depthRow[x];
            if (!Compare(d.zFunc, z, dd)) continue;
            if (d.zUpdate) dd = z;
        }
        Append(d, tr, b, s16(x), s16(y), z);
    }
}

template <int ZM>
__attribute__((target("avx2"))) static inline
void SpanAvx2(const DrawState& d, const Tri& tr, Batch& b, int y, s64 xl, s64 xr, f32 zrow, f32 dz, u32* depthRow)
{
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lanei = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 zmax = _mm256_set1_ps(16777215.0f), zero = _mm256_setzero_ps();
    for (s64 x0 = xl; x0 <= xr; x0 += 8) {
        const int count = int(std::min<s64>(8, xr - x0 + 1));
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanei);
        // same steps as the scalar form: fx = x + 0.5 - ox, z = zrow + dz * fx, clamp, truncate
        const __m256 xs = _mm256_add_ps(_mm256_set1_ps(f32(x0)), lane);
        const __m256 fx = _mm256_sub_ps(_mm256_add_ps(xs, _mm256_set1_ps(0.5f)), _mm256_set1_ps(tr.ox));
        __m256 zf = _mm256_add_ps(_mm256_set1_ps(zrow), _mm256_mul_ps(_mm256_set1_ps(dz), fx));
        zf = _mm256_min_ps(_mm256_max_ps(zf, zero), zmax);
        const __m256i z = _mm256_cvttps_epi32(zf);
        __m256i pass = live;
        int* dp = reinterpret_cast<int*>(depthRow + x0);
        if (ZM == 1 || ZM == 2) {
            const __m256i old = _mm256_maskload_epi32(dp, live);
            pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(z, old), live);
            if (ZM == 1) _mm256_maskstore_epi32(dp, pass, z);
        }
        u32 bits = u32(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
        alignas(32) u32 zs[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(zs), z);
        while (bits) {
            const int i = __builtin_ctz(bits);
            bits &= bits - 1;
            Append(d, tr, b, s16(x0 + i), s16(y), zs[i]);
        }
    }
}

template <int ZM, bool Avx2>
static inline __attribute__((always_inline)) void RasterTriBody(const Tri& tr, int yBegin, int yEnd, Batch& b, u64& tested)
{
    const DrawState& d = states[tr.state];
    const f32* zp = tr.planes;
    // Each edge bounds the span on one side; steppers start at the triangle's first row.
    EdgeStep st[3] = {tr.edge[0], tr.edge[1], tr.edge[2]};
    for (int y = tr.minY; y < yBegin; ++y)
        for (int e = 0; e < 3; ++e) st[e].Next();
    for (int y = yBegin; y <= yEnd; ++y) {
        s64 xl = tr.minX, xr = tr.maxX;
        bool empty = false;
        for (int e = 0; e < 3; ++e) {
            if (st[e].kind == 1) xl = std::max(xl, -st[e].q);
            else if (st[e].kind == 2) xr = std::min(xr, st[e].q);
            else if (st[e].r < 0) empty = true;
            st[e].Next();
        }
        if (empty || xl > xr) continue;
        const f32 fy = f32(y) + 0.5f - tr.oy;
        const f32 zrow = zp[0] + zp[2] * fy;
        tested += u64(xr - xl + 1);
        u32* depthRow = efbDepth + size_t(y) * kEfbStride;
        if (ZM != 3 && Avx2) SpanAvx2<ZM>(d, tr, b, y, xl, xr, zrow, zp[1], depthRow);
        else SpanScalar<ZM>(d, tr, b, y, xl, xr, zrow, zp[1], depthRow);
    }
}

// The same loop compiled for AVX2 (the span loop inlines into it) and for any processor.
template <int ZM>
__attribute__((target("avx2"))) static void RasterTriZAvx2(const Tri& tr, int yBegin, int yEnd, Batch& b, u64& tested)
{
    RasterTriBody<ZM, true>(tr, yBegin, yEnd, b, tested);
}

template <int ZM>
static void RasterTriZ(const Tri& tr, int yBegin, int yEnd, Batch& b, u64& tested)
{
    if (hasAvx2) RasterTriZAvx2<ZM>(tr, yBegin, yEnd, b, tested);
    else RasterTriBody<ZM, false>(tr, yBegin, yEnd, b, tested);
}

static void RasterTri(const Tri& tr, int yBegin, int yEnd, Batch& b, u64& tested)
{
    const DrawState& d = states[tr.state];
    if (!(d.zEarly && d.zEnable)) RasterTriZ<0>(tr, yBegin, yEnd, b, tested);
    else if (d.zFunc == GX_LEQUAL) {
        if (d.zUpdate) RasterTriZ<1>(tr, yBegin, yEnd, b, tested);
        else RasterTriZ<2>(tr, yBegin, yEnd, b, tested);
    } else RasterTriZ<3>(tr, yBegin, yEnd, b, tested);
}

void RasterBand(int band, void*)
{
    static thread_local std::unique_ptr<Batch> batch(new Batch);
    u64 tested = 0;
    const int y0 = band * kBandH, y1 = std::min(kEfbHeight - 1, y0 + kBandH - 1);
    Batch& b = *batch;
    b.n = 0;
    b.nseg = 0;
    u32 cur = ~0u;
    for (const Tri* t : bands[band]) {
        if (t->state != cur) {
            if (cur != ~0u) FlushBatch(states[cur], b);
            cur = t->state;
        }
        RasterTri(*t, std::max(y0, t->minY), std::min(y1, t->maxY), b, tested);
    }
    if (cur != ~0u) FlushBatch(states[cur], b);
    testedTotal += tested;
}

} // namespace gx
