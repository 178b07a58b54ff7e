// GxRasterSpan.cpp: one tile's triangles, row by row: the span of each row from the edge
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

// For each 8-bit mask, the lanes of its set bits in order (then zeros).
static const struct PackLanes {
    alignas(32) s32 lanes[256][8];
    PackLanes()
    {
        for (int m = 0; m < 256; ++m) {
            int n = 0;
            for (int i = 0; i < 8; ++i)
                if (m & (1 << i)) lanes[m][n++] = i;
            while (n < 8) lanes[m][n++] = 0;
        }
    }
} packLanes;

// Eight pixels' depths, by the same steps as the scalar form: fx = x + 0.5 - ox,
// z = zrow + dz * fx, clamped to the buffer's range, truncated.
__attribute__((target("avx2"))) static inline
__m256i SpanDepthAvx2(const Tri& tr, s64 x0, f32 zrow, f32 dz)
{
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 zmax = _mm256_set1_ps(16777215.0f), zero = _mm256_setzero_ps();
    const __m256 xs = _mm256_add_ps(_mm256_set1_ps(f32(x0)), lane);
    const __m256 fx = _mm256_sub_ps(_mm256_add_ps(xs, _mm256_set1_ps(0.5f)), _mm256_set1_ps(tr.ox));
    __m256 zf = _mm256_add_ps(_mm256_set1_ps(zrow), _mm256_mul_ps(_mm256_set1_ps(dz), fx));
    zf = _mm256_min_ps(_mm256_max_ps(zf, zero), zmax);
    return _mm256_cvttps_epi32(zf);
}

// The same for the columns xs (as floats, exact) with ox, zrow and dz already in vectors.
__attribute__((target("avx2"))) static inline __m256i SpanDepthAvx2(__m256 xs, __m256 ox, __m256 zrow, __m256 dz)
{
    const __m256 zmax = _mm256_set1_ps(16777215.0f), zero = _mm256_setzero_ps();
    const __m256 fx = _mm256_sub_ps(_mm256_add_ps(xs, _mm256_set1_ps(0.5f)), ox);
    __m256 zf = _mm256_add_ps(zrow, _mm256_mul_ps(dz, fx));
    zf = _mm256_min_ps(_mm256_max_ps(zf, zero), zmax);
    return _mm256_cvttps_epi32(zf);
}

// The lanes that passed, packed to the front and stored as a block: no branch per pixel.
// Without Z the depths are left out (pixels whose shading never reads them).
template <bool Z = true>
__attribute__((target("avx2"))) static inline
void PushSurvivorsAvx2(const DrawState& d, const Tri& tr, Batch& b, int y, s64 x0, __m256i z, u32 bits)
{
    const __m256i lanei = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    if (b.n > kBatch - 8) FlushBatch(d, b);
    if (b.nseg == 0 || b.segTri[b.nseg - 1] != &tr) {
        b.segTri[b.nseg] = &tr;
        b.segStart[b.nseg] = s16(b.n);
        ++b.nseg;
    }
    const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(packLanes.lanes[bits]));
    const __m256i xp = _mm256_permutevar8x32_epi32(_mm256_add_epi32(_mm256_set1_epi32(s32(x0)), lanei), pick);
    const int k = b.n;
    if (Z) _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.z + k), _mm256_permutevar8x32_epi32(z, pick));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b.x + k),
                     _mm_packs_epi32(_mm256_castsi256_si128(xp), _mm256_extracti128_si256(xp, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b.y + k), _mm_set1_epi16(s16(y)));
    b.n = k + __builtin_popcount(bits);
    if (b.n == kBatch) FlushBatch(d, b);
}

// Vector steps of a row span run at columns aligned to eight: tiles start and end on such
// columns, so every step's eight pixels lie inside this thread's tile and whole-vector loads
// and stores serve (the lanes outside the span written back as they were), never the masked
// forms.
static_assert(kTileW % 8 == 0 && kEfbWidth % 8 == 0);

// The steps along a span: the step's columns in a vector, the lanes of [xl, xr] those
// between the span's ends (no per-step scalar bounds).
struct SpanCols {
    __m256i x, lo, hi;
    __attribute__((target("avx2"))) SpanCols(s64 x0, s64 xl, s64 xr)
        : x(_mm256_add_epi32(_mm256_set1_epi32(s32(x0)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
          lo(_mm256_set1_epi32(s32(xl) - 1)), hi(_mm256_set1_epi32(s32(xr) + 1)) {}
    __attribute__((target("avx2"))) __m256i Live() const { return _mm256_and_si256(_mm256_cmpgt_epi32(x, lo), _mm256_cmpgt_epi32(hi, x)); }
    __attribute__((target("avx2"))) __m256 Xs() const { return _mm256_cvtepi32_ps(x); }
    __attribute__((target("avx2"))) void Next() { x = _mm256_add_epi32(x, _mm256_set1_epi32(8)); }
};

template <int ZM>
__attribute__((target("avx2"))) static inline
void SpanAvx2(const DrawState& d, const Tri& tr, Batch& b, int y, s64 xl, s64 xr, f32 zrow, f32 dz, u32* depthRow,
              s64 /*tileEnd*/)
{
    const __m256 ox = _mm256_set1_ps(tr.ox), zr = _mm256_set1_ps(zrow), dzv = _mm256_set1_ps(dz);
    const s64 xs = xl & ~s64(7);
    SpanCols cols(xs, xl, xr);
    for (s64 x0 = xs; x0 <= xr; x0 += 8, cols.Next()) {
        const __m256i live = cols.Live();
        const __m256i z = SpanDepthAvx2(cols.Xs(), ox, zr, dzv);
        __m256i pass = live;
        if (ZM == 1 || ZM == 2) {
            __m256i* dp = reinterpret_cast<__m256i*>(depthRow + x0);
            const __m256i old = _mm256_loadu_si256(dp);
            pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(z, old), live);
            if (ZM == 1) _mm256_storeu_si256(dp, _mm256_blendv_epi8(old, z, pass));
        }
        const u32 bits = u32(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
        if (!bits) continue;
        PushSurvivorsAvx2(d, tr, b, y, x0, z, bits);
    }
}

// ---- deferred runs ----------------------------------------------------------------------
// Opaque triangles (early less-equal test with depth write, or no depth test; no blend or
// mask) drawn one after another leave at each pixel the colour of the last of them that
// passes its depth test there: with depth, the last whose depth equals the least depth there
// (none after it can pass) unless one without depth follows. A run of them is drawn
// in two passes: depth first, keeping per pixel the id of the last triangle that passed,
// then shading only the pixels each triangle keeps. Where that pixel fails the alpha test
// (its depth written all the same), the colour is an earlier triangle's: those few pixels
// are drawn again in order, against the depth the run started from. Same pictures, each
// pixel shaded about once however many of the run's triangles cover it.
struct IdPass {
    u32* ids;          // per pixel of the tile, kTileW a row
    int x0, y0;        // the tile's corner
    u32 id;            // the triangle's id
    bool any;          // depth pass: some pixel passed
    u32 passed;        // depth pass: pixels that passed, all triangles
    u32* depth0;       // the tile's depth when the run began, kTileW a row
    const u64* fail;   // per row of the tile, a bit per pixel the alpha test failed
};

// Replay of one row span over the pixels in fail: the less-equal test against depth0 (then
// updated), the survivors to the batch.
template <bool Z>
static inline void SpanReplay(const DrawState& d, const Tri& tr, Batch& b, int y, s64 xl, s64 xr, f32 zrow, f32 dz,
                              u32* depthRow, u64 fail, const IdPass& ip)
{
    for (u64 m = fail; m; m &= m - 1) {
        const s64 x = ip.x0 + __builtin_ctzll(m);
        if (x < xl || x > xr) continue;
        const f32 fx = f32(x) + 0.5f - tr.ox;
        f32 zf = zrow + dz * fx;
        zf = zf > 0.0f ? (zf < 16777215.0f ? zf : 16777215.0f) : 0.0f;
        const u32 z = u32(zf);
        u32& dd = depthRow[x - ip.x0];
        if (Z) {
            if (z > dd) continue;
            dd = z;
        }
        Append(d, tr, b, s16(x), s16(y), z);
    }
}

// Depth pass of one row span: the less-equal test with write, and the id where it passes.
template <bool Z>
static inline void SpanDepthIdScalar(const Tri& tr, s64 xl, s64 xr, f32 zrow, f32 dz, u32* depthRow, u32* idRow, IdPass& ip)
{
    for (s64 x = xl; x <= xr; ++x) {
        if (!Z) { idRow[x - ip.x0] = ip.id; ip.any = true; ++ip.passed; continue; }
        const f32 fx = f32(x) + 0.5f - tr.ox;
        f32 zf = zrow + dz * fx;
        zf = zf > 0.0f ? (zf < 16777215.0f ? zf : 16777215.0f) : 0.0f;
        const u32 z = u32(zf);
        u32& dd = depthRow[x];
        if (z > dd) continue;
        dd = z;
        idRow[x - ip.x0] = ip.id;
        ip.any = true;
        ++ip.passed;
    }
}

// Shading pass of one row span: the pixels whose id is this triangle's, to the batch.
static inline void SpanPickScalar(const DrawState& d, const Tri& tr, Batch& b, int y, s64 xl, s64 xr, f32 zrow, f32 dz,
                                  const u32* idRow, const IdPass& ip)
{
    for (s64 x = xl; x <= xr; ++x) {
        if (idRow[x - ip.x0] != ip.id) continue;
        const f32 fx = f32(x) + 0.5f - tr.ox;
        f32 zf = zrow + dz * fx;
        zf = zf > 0.0f ? (zf < 16777215.0f ? zf : 16777215.0f) : 0.0f;
        Append(d, tr, b, s16(x), s16(y), u32(zf));
    }
}

// The lanes that passed are counted per lane (minus all ones) in `lanes`, summed once per
// triangle (see PassedLanes).
template <bool Z>
__attribute__((target("avx2"))) static inline
void SpanDepthIdAvx2(const Tri& tr, s64 xl, s64 xr, f32 zrow, f32 dz, u32* depthRow, u32* idRow, const IdPass& ip, s32* lanes)
{
    const __m256i id = _mm256_set1_epi32(s32(ip.id));
    const __m256 ox = _mm256_set1_ps(tr.ox), zr = _mm256_set1_ps(zrow), dzv = _mm256_set1_ps(dz);
    // locals: the stores below could alias ip's and force a reload per step
    __m256i passed = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    const s64 xs = xl & ~s64(7);
    u32* ids = idRow + (xs - ip.x0);
    SpanCols cols(xs, xl, xr);
    for (s64 x0 = xs; x0 <= xr; x0 += 8, ids += 8, cols.Next()) {
        const __m256i live = cols.Live();
        __m256i* ipx = reinterpret_cast<__m256i*>(ids);
        __m256i pass = live;
        if (Z) {
            const __m256i z = SpanDepthAvx2(cols.Xs(), ox, zr, dzv);
            __m256i* dp = reinterpret_cast<__m256i*>(depthRow + x0);
            const __m256i old = _mm256_loadu_si256(dp);
            pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(z, old), live);
            _mm256_storeu_si256(dp, _mm256_blendv_epi8(old, z, pass));
        }
        _mm256_storeu_si256(ipx, _mm256_blendv_epi8(_mm256_loadu_si256(ipx), id, pass));
        passed = _mm256_sub_epi32(passed, pass);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), passed);
}

// A triangle's depth pass: the per-lane counts summed into the run's measures.
static inline void PassedLanes(const s32* lanes, IdPass& ip)
{
    u32 sum = 0;
    for (int k = 0; k < 8; ++k) sum += u32(lanes[k]);
    if (!sum) return;
    ip.passed += sum;
    ip.any = true;
}

__attribute__((target("avx2"))) static inline
void SpanPickAvx2(const DrawState& d, const Tri& tr, Batch& b, int y, s64 xl, s64 xr, f32 /*zrow*/, f32 /*dz*/,
                  const u32* idRow, const IdPass& ip, s64 /*tileEnd*/)
{
    const __m256i id = _mm256_set1_epi32(s32(ip.id));
    const s64 xs = xl & ~s64(7);
    const u32* ids = idRow + (xs - ip.x0);
    SpanCols cols(xs, xl, xr);
    for (s64 x0 = xs; x0 <= xr; x0 += 8, ids += 8, cols.Next()) {
        const __m256i pass = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ids)), id), cols.Live());
        const u32 bits = u32(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
        if (!bits) continue;
        // a run's triangles are opaque fast writes (see Deferrable): their shading reads no depth
        PushSurvivorsAvx2<false>(d, tr, b, y, x0, _mm256_setzero_si256(), bits);
    }
}

// The stepper k rows on: the same q and r as k calls of Next().
static inline void Skip(EdgeStep& st, s64 k)
{
    st.q += k * st.dq;
    st.r += k * st.dr;
    if (st.kind && st.r >= st.d) {
        const s64 e = st.r / st.d;
        st.q += e;
        st.r -= e * st.d;
    }
}

// Row steppers of one triangle, sorted by what they bound: NL left edges, NR right edges and,
// when H, one horizontal edge (the row is inside while hr >= 0).
struct Bound {
    s64 q, r, d, dq, dr;
    // without a branch: whether the remainder carries follows the slope's fraction, which
    // a predictor cannot learn
    void Next()
    {
        q += dq;
        r += dr;
        const s64 carry = -s64(r >= d);
        q -= carry;
        r -= d & carry;
    }
};

// Mode: 0 the plain draw, 1 a deferred run's depth pass, 2 its shading pass (see IdPass).
template <int ZM, bool Avx2, int NL, int NR, bool H, int Mode>
static inline __attribute__((always_inline)) void TriRows(const DrawState& d, const Tri& tr, const Bound* bounds, s64 hr,
                                                          s64 hdr, int yBegin, int yEnd, int xBegin, int xEnd, int tileEnd,
                                                          Batch& b, u64& tested, IdPass* ip)
{
    // locals: the batch stores below could otherwise alias these and reload them every row
    const f32 z0 = tr.planes[0], dzdx = tr.planes[1], dzdy = tr.planes[2], oy = tr.oy;
    Bound l[NL], r[NR];
    for (int i = 0; i < NL; ++i) l[i] = bounds[i];
    for (int i = 0; i < NR; ++i) r[i] = bounds[NL + i];
    u64 count = 0;
    alignas(32) s32 lanes[8] = {};   // depth pass, AVX2: pixels passed per lane
    for (int y = yBegin; y <= yEnd; ++y) {
        s64 xl = xBegin, xr = xEnd;
        for (int i = 0; i < NL; ++i) { xl = std::max(xl, -l[i].q); l[i].Next(); }
        for (int i = 0; i < NR; ++i) { xr = std::min(xr, r[i].q); r[i].Next(); }
        bool inside = true;
        if (H) { inside = hr >= 0; hr += hdr; }
        if (!inside || xl > xr) continue;
        const f32 fy = f32(y) + 0.5f - oy;
        const f32 zrow = z0 + dzdy * fy;
        count += u64(xr - xl + 1);
        u32* depthRow = efbDepth + size_t(y) * kEfbStride;
        if (Mode == 1) {
            u32* idRow = ip->ids + (y - ip->y0) * kTileW;
            if (Avx2) SpanDepthIdAvx2<ZM == 1>(tr, xl, xr, zrow, dzdx, depthRow, idRow, *ip, lanes);
            else SpanDepthIdScalar<ZM == 1>(tr, xl, xr, zrow, dzdx, depthRow, idRow, *ip);
        } else if (Mode == 2) {
            const u32* idRow = ip->ids + (y - ip->y0) * kTileW;
            if (Avx2) SpanPickAvx2(d, tr, b, y, xl, xr, zrow, dzdx, idRow, *ip, tileEnd);
            else SpanPickScalar(d, tr, b, y, xl, xr, zrow, dzdx, idRow, *ip);
        } else if (Mode == 3) {
            if (const u64 fail = ip->fail[y - ip->y0])
                SpanReplay<ZM == 1>(d, tr, b, y, xl, xr, zrow, dzdx, ip->depth0 + (y - ip->y0) * kTileW, fail, *ip);
        } else if (ZM != 3 && Avx2) SpanAvx2<ZM>(d, tr, b, y, xl, xr, zrow, dzdx, depthRow, tileEnd);
        else SpanScalar<ZM>(d, tr, b, y, xl, xr, zrow, dzdx, depthRow);
    }
    if (Mode == 1 && Avx2) PassedLanes(lanes, *ip);
    if (Mode < 2) tested += count;
}

template <int ZM, bool Avx2, int Mode = 0>
static inline __attribute__((always_inline)) void RasterTriBody(const Tri& tr, int yBegin, int yEnd, int xBegin, int xEnd,
                                                                int tileEnd, Batch& b, u64& tested, IdPass* ip = nullptr)
{
    const DrawState& d = states[tr.state];
    // Each edge bounds the span on one side; steppers start at the first row. Edge sums
    // cancel, so a triangle has two left edges and one right, one left and two right, or
    // one of each and a horizontal edge.
    Bound bounds[3];
    int nl = 0, nr = 0;
    s64 hr = 0, hdr = 0;
    bool horizontal = false;
    EdgeStep st[3] = {tr.edge[0], tr.edge[1], tr.edge[2]};
    for (int e = 0; e < 3; ++e) {
        if (yBegin > tr.minY) Skip(st[e], yBegin - tr.minY);
        if (st[e].kind == 1) ++nl;
        else if (st[e].kind == 2) ++nr;
    }
    int li = 0, ri = nl;
    for (int e = 0; e < 3; ++e) {
        const Bound bd{st[e].q, st[e].r, st[e].d, st[e].dq, st[e].dr};
        if (st[e].kind == 1) bounds[li++] = bd;
        else if (st[e].kind == 2) bounds[ri++] = bd;
        else { hr = st[e].r; hdr = st[e].dr; horizontal = true; }
    }
    if (nl == 2 && nr == 1)
        TriRows<ZM, Avx2, 2, 1, false, Mode>(d, tr, bounds, 0, 0, yBegin, yEnd, xBegin, xEnd, tileEnd, b, tested, ip);
    else if (nl == 1 && nr == 2)
        TriRows<ZM, Avx2, 1, 2, false, Mode>(d, tr, bounds, 0, 0, yBegin, yEnd, xBegin, xEnd, tileEnd, b, tested, ip);
    else if (nl == 1 && nr == 1 && horizontal)
        TriRows<ZM, Avx2, 1, 1, true, Mode>(d, tr, bounds, hr, hdr, yBegin, yEnd, xBegin, xEnd, tileEnd, b, tested, ip);
}

// The same loop compiled for AVX2 (the span loop inlines into it) and for any processor.
#define GX_TRI_ARGS const Tri& tr, int yBegin, int yEnd, int xBegin, int xEnd, int tileEnd, Batch& b, u64& tested
#define GX_TRI_PASS tr, yBegin, yEnd, xBegin, xEnd, tileEnd, b, tested
template <int ZM>
__attribute__((target("avx2"))) static void RasterTriZAvx2(GX_TRI_ARGS)
{
    RasterTriBody<ZM, true>(GX_TRI_PASS);
}

template <int ZM>
static void RasterTriZ(GX_TRI_ARGS)
{
    if (hasAvx2) RasterTriZAvx2<ZM>(GX_TRI_PASS);
    else RasterTriBody<ZM, false>(GX_TRI_PASS);
}

static void RasterTri(GX_TRI_ARGS)
{
    const DrawState& d = states[tr.state];
    if (!(d.zEarly && d.zEnable)) RasterTriZ<0>(GX_TRI_PASS);
    else if (d.zFunc == GX_LEQUAL) {
        if (d.zUpdate) RasterTriZ<1>(GX_TRI_PASS);
        else RasterTriZ<2>(GX_TRI_PASS);
    } else RasterTriZ<3>(GX_TRI_PASS);
}

// A deferred run's passes (Mode 1, 2 or 3), AVX2 or plain; ZM 1 with the depth test, 0
// without.
template <int Mode, int ZM>
__attribute__((target("avx2"))) static void RasterTriDeferAvx2(GX_TRI_ARGS, IdPass* ip)
{
    RasterTriBody<ZM, true, Mode>(GX_TRI_PASS, ip);
}

template <int Mode>
static void RasterTriDefer(GX_TRI_ARGS, IdPass* ip)
{
    if (states[tr.state].zEnable) {
        if (hasAvx2) RasterTriDeferAvx2<Mode, 1>(GX_TRI_PASS, ip);
        else RasterTriBody<1, false, Mode>(GX_TRI_PASS, ip);
    } else {
        if (hasAvx2) RasterTriDeferAvx2<Mode, 0>(GX_TRI_PASS, ip);
        else RasterTriBody<0, false, Mode>(GX_TRI_PASS, ip);
    }
}
#undef GX_TRI_ARGS
#undef GX_TRI_PASS

// What a deferred run may hold: see IdPass.
static inline bool Deferrable(const DrawState& d)
{
    return d.fastWrite && (!d.zEnable || (d.zEarly && d.zFunc == GX_LEQUAL && d.zUpdate));
}

// ---- coarse depth ----------------------------------------------------------------------------
// Per 8 x 8 block of a tile, an upper bound of the stored depth, recomputed from the buffer
// when a triangle may have written the block. A triangle with a less-equal early test whose
// least depth is above the bound of every block it touches would fail at each pixel: it is
// skipped whole (typical of geometry drawn behind what is already there).
constexpr int kBlock = 8, kBlocksX = kTileW / kBlock, kBlocksY = kTileH / kBlock;
static_assert(kBlocksX * kBlocksY <= 32 && kEfbWidth % kBlock == 0 && kEfbHeight % kBlock == 0);

__attribute__((target("avx2"))) static u32 BlockMaxAvx2(const u32* p)
{
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    for (int r = 1; r < kBlock; ++r)
        m = _mm256_max_epu32(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + size_t(r) * kEfbStride)));
    __m128i h = _mm_max_epu32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
    h = _mm_max_epu32(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_max_epu32(h, _mm_shuffle_epi32(h, 0xB1));
    return u32(_mm_cvtsi128_si32(h));
}

static u32 BlockMax(const u32* p)
{
    if (hasAvx2) return BlockMaxAvx2(p);
    u32 m = 0;
    for (int r = 0; r < kBlock; ++r)
        for (int c = 0; c < kBlock; ++c) m = std::max(m, p[size_t(r) * kEfbStride + c]);
    return m;
}

struct CoarseDepth {
    u32 zmax[kBlocksX * kBlocksY];
    u32 dirty;                     // bit per block whose bound must be recomputed
    int x0, y0;

    // The blocks of [cx0, cx1] x [cy0, cy1] (inside the tile).
    u32 Mask(int cx0, int cx1, int cy0, int cy1) const
    {
        const int bx0 = (cx0 - x0) / kBlock, bx1 = (cx1 - x0) / kBlock;
        const int by0 = (cy0 - y0) / kBlock, by1 = (cy1 - y0) / kBlock;
        const u32 cols = (2u << bx1) - (1u << bx0);
        u32 m = 0;
        for (int by = by0; by <= by1; ++by) m |= cols << (by * kBlocksX);
        return m;
    }

    // True when every pixel of the blocks in mask holds a depth below lim.
    bool AllBelow(u32 mask, u32 lim)
    {
        for (u32 m = mask & ~dirty; m; m &= m - 1)
            if (zmax[__builtin_ctz(m)] >= lim) return false;
        for (u32 m = mask & dirty; m; m &= m - 1) {
            const int k = __builtin_ctz(m);
            zmax[k] = BlockMax(efbDepth + size_t(y0 + (k / kBlocksX) * kBlock) * kEfbStride + x0 + (k % kBlocksX) * kBlock);
            dirty &= ~(1u << k);
            if (zmax[k] >= lim) return false;
        }
        return true;
    }
};

// The triangles of a deferred run in this tile, with their clipped boxes, whether they
// passed the depth test anywhere, and whether they kept a pixel to the run's end.
struct RunTri { const Tri* t; s16 cx0, cx1, cy0, cy1; bool any, kept; s32 first, last; };

// The pixels of the run's box (rows ry0 .. ry1, columns cx0 .. cx1 of the tile's ids) that
// the run's triangles (ids idBase on, n of them) keep, each of those triangles marked kept;
// eight ids a step where they all repeat the last one seen. Steps start at columns aligned to
// eight: the ids beside the box are older runs' (below idBase) or none, kept by nobody.
__attribute__((target("avx2"))) static u32 KeptPixelsAvx2(const u32* ids, int ry0, int ry1, int cx0, int cx1, u32 idBase, RunTri* run,
                                                          u32 n)
{
    u32 last = 0xFFFFFFFFu, kept = 0;
    bool lastIn = false;
    for (int y = ry0; y <= ry1; ++y) {
        const u32* row = ids + y * kTileW;
        for (int x = cx0 & ~7; x <= cx1; x += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
            if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, _mm256_set1_epi32(s32(last))))) == 0xFF) {
                kept += lastIn ? 8u : 0u;
                continue;
            }
            for (int i = x; i < x + 8; ++i) {
                if (row[i] == last) { kept += lastIn; continue; }
                last = row[i];
                const u32 k = last - idBase;
                lastIn = k < n;
                kept += lastIn;
                if (lastIn) run[k].kept = true;
            }
        }
    }
    return kept;
}

// The same scan, also gathering the pixels each triangle keeps as the steps its shading pass
// would push (a row, a column aligned to eight, the lanes whose id is the triangle's), in
// that pass's order: row by row, left to right. Pushing them replaces rasterising each kept
// triangle again; the batches come out the same.
// Each triangle's steps are a list through the steps (RunTri::first, last; -1 none).
struct KeptStep { s32 next; s16 y, x; u32 bits; };
constexpr int kMaxKeptSteps = kTileW * kTileH;   // at most one per pixel
__attribute__((target("avx2"))) static u32 KeptStepsAvx2(const u32* ids, int ry0, int ry1, int cx0, int cx1, u32 idBase, RunTri* run,
                                                         u32 n, KeptStep* steps)
{
    u32 kept = 0, ns = 0;
    for (int y = ry0; y <= ry1; ++y) {
        const u32* row = ids + y * kTileW;
        for (int x = cx0 & ~7; x <= cx1; x += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
            for (u32 rest = 0xFFu; rest;) {
                const u32 id = row[x + __builtin_ctz(rest)];
                const u32 same = u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, _mm256_set1_epi32(s32(id)))))) & rest;
                rest &= ~same;
                const u32 k = id - idBase;
                if (k >= n) continue;
                RunTri& r = run[k];
                r.kept = true;
                kept += u32(__builtin_popcount(same));
                steps[ns] = {-1, s16(y), s16(x), same};
                if (r.last >= 0) steps[r.last].next = s32(ns);
                else r.first = s32(ns);
                r.last = s32(ns++);
            }
        }
    }
    return kept;
}

// The kept steps of a run's triangles, in triangle order (each one's in scan order), pushed
// to the batch as its shading pass would.
__attribute__((target("avx2"))) static void PushKeptAvx2(const DrawState& d, const Tri& tr, Batch& b, int x0, int y0,
                                                        const KeptStep* steps, s32 first)
{
    for (s32 i = first; i >= 0; i = steps[i].next) {
        const KeptStep& s = steps[i];
        PushSurvivorsAvx2<false>(d, tr, b, y0 + s.y, x0 + s.x, _mm256_setzero_si256(), s.bits);
    }
}

// Pixels of deferred runs picked in one pass over the ids, and triangles skipped whole by
// coarse depth (see GXHostSetTileShortcuts).
static bool tileShortcuts = true;

// A run pays a second pass over its triangles: worth it where they cover each other. Each
// tile keeps how often its last measured run's pixels passed the depth test per pixel kept,
// and measures again every 16 runs (each tile is drawn by one thread at a time).
static float tileOverdraw[kTiles];
static u8 tileRuns[kTiles];
void ResetRunMeasures()
{
    std::fill_n(tileOverdraw, kTiles, 0.0f);
    std::fill_n(tileRuns, kTiles, u8(0));
}

void RasterTile(int tile)
{
    static thread_local std::unique_ptr<Batch> batch(new Batch());   // zeroed: see ShadeBatch
    // ids of this thread's deferred runs, unique until the counter wraps (then the buffer
    // is refilled): a stale id never matches a later run's triangle
    static thread_local std::unique_ptr<u32[]> ids;
    static thread_local u32 idBase = 0;
    static thread_local std::vector<RunTri> run;
    static thread_local std::unique_ptr<u32[]> depth0(new u32[kTileW * kTileH]);
    static thread_local std::unique_ptr<KeptStep[]> steps(new KeptStep[kMaxKeptSteps]);
    u64 fail[kTileH];
    constexpr u32 kNoId = 0xFFFFFFFFu, kIdLimit = 0xF0000000u;
    u64 tested = 0;
    const int x0 = (tile % kTilesX) * kTileW, y0 = (tile / kTilesX) * kTileH;
    const int x1 = std::min(kEfbWidth - 1, x0 + kTileW - 1), y1 = std::min(kEfbHeight - 1, y0 + kTileH - 1);
    // The buffers were last touched by the previous frame's copy and clear, long out of the
    // cache: ask for the tile's rows now, while its first triangles are set going
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; x += 16) {
            __builtin_prefetch(efbDepth + size_t(y) * kEfbStride + x, 1, 2);
            __builtin_prefetch(efbColor + size_t(y) * kEfbStride + x, 1, 2);
        }
    Batch& b = *batch;
    b.n = 0;
    b.nseg = 0;
    b.shaded = 0;
    b.failRows = nullptr;
    if (!ids || idBase >= kIdLimit) {
        if (!ids) ids.reset(new u32[kTileW * kTileH]);
        std::fill_n(ids.get(), kTileW * kTileH, kNoId);
        idBase = 0;
    }
    run.clear();
    IdPass ip{ids.get(), x0, y0, 0, false, 0, depth0.get(), fail};
    bool direct = false;           // this run's triangles drawn one by one
    CoarseDepth cz;
    cz.dirty = ~0u;
    cz.x0 = x0;
    cz.y0 = y0;
    u32 cur = ~0u;
    bool skippable = false, writesDepth = false, deferrable = false;
    const bool defer = deferredRuns, shortcuts = tileShortcuts;
    // the batch holds one snapshot's pixels: shaded before another's are added
    auto flags = [&](const DrawState& d) {
        skippable = d.zEarly && d.zEnable && d.zFunc == GX_LEQUAL;
        writesDepth = d.zEnable && d.zUpdate;
        deferrable = defer && Deferrable(d);
    };
    auto use = [&](u32 state) {
        if (state == cur) return;
        if (cur != ~0u) FlushBatch(states[cur], b);
        cur = state;
        flags(states[cur]);
    };
    // the shading pass of the run so far, then the pixels whose alpha test failed again
    // the run's saved depth (when it may need it) and the box of the pixels it passed at
    bool runSaved = false;
    u32 savedRows = ~0u;           // rows of the tile whose depth the run has saved
    int rx0 = x1, rx1 = x0, ry0 = y1, ry1 = y0;
    auto endRun = [&] {
        if (run.empty()) return;
        // the triangles that kept a pixel: the others are not drawn again
        if (run.size() == 1) run[0].kept = run[0].any;
        else for (RunTri& r : run) { r.kept = false; r.first = r.last = -1; }
        u32 last = kNoId, keptPixels = 0;
        bool lastIn = false;
        const bool picked = hasAvx2 && run.size() > 1 && shortcuts;
        if (picked) {
            keptPixels = KeptStepsAvx2(ids.get(), ry0 - y0, ry1 - y0, rx0 - x0, rx1 - x0, idBase, run.data(), u32(run.size()),
                                       steps.get());
        } else if (hasAvx2 && run.size() > 1)
            keptPixels = KeptPixelsAvx2(ids.get(), ry0 - y0, ry1 - y0, rx0 - x0, rx1 - x0, idBase, run.data(), u32(run.size()));
        for (int y = ry0 - y0; !hasAvx2 && run.size() > 1 && y <= ry1 - y0; ++y) {
            const u32* row = ids.get() + y * kTileW;
            for (int x = rx0 - x0; x <= rx1 - x0; ++x) {
                if (row[x] == last) { keptPixels += lastIn; continue; }   // neighbours mostly share a triangle
                last = row[x];
                const u32 k = last - idBase;
                lastIn = k < run.size();
                keptPixels += lastIn;
                if (lastIn) run[k].kept = true;
            }
        }
        if (run.size() == 1) keptPixels = ip.passed;
        tileOverdraw[tile] = float(ip.passed) / float(std::max(keptPixels, 1u));
        ip.passed = 0;
        std::fill_n(fail, kTileH, 0ull);
        b.failRows = fail;
        b.failX0 = x0;
        b.failY0 = y0;
        for (size_t k = 0; k < run.size(); ++k) {
            const RunTri& r = run[k];
            if (!r.kept) continue;
            use(r.t->state);
            if (picked) {
                PushKeptAvx2(states[cur], *r.t, b, x0, y0, steps.get(), r.first);
                continue;
            }
            ip.id = idBase + u32(k);
            RasterTriDefer<2>(*r.t, r.cy0, r.cy1, r.cx0, r.cx1, x1, b, tested, &ip);
        }
        if (cur != ~0u) FlushBatch(states[cur], b);
        b.failRows = nullptr;
        u64 anyFail = 0;
        for (int r = 0; r < kTileH; ++r) anyFail |= fail[r];
        if (anyFail)
            for (const RunTri& r : run) {
                if (!r.any) continue;
                use(r.t->state);
                RasterTriDefer<3>(*r.t, r.cy0, r.cy1, r.cx0, r.cx1, x1, b, tested, &ip);
            }
        idBase += u32(run.size());
        run.clear();
        rx0 = x1; rx1 = x0; ry0 = y1; ry1 = y0;
    };
    // the tile's triangles in one list: most chunks hold a few for a tile, and asking for
    // triangles ahead must reach across them
    static thread_local std::vector<const Tri*> tris;
    tris.clear();
    for (const ChunkBins* bins : chunkBins)
        tris.insert(tris.end(), bins->items.data() + bins->start[tile], bins->items.data() + bins->start[tile + 1]);
    for (size_t i = 0, e = tris.size(); i < e; ++i) {
        // triangles set up on another thread (or long ago) come from memory: ask for them ahead
        if (i + 4 < e) {
            const char* next = reinterpret_cast<const char*>(tris[i + 4]);
            for (int k = 0; k < 3; ++k) __builtin_prefetch(next + 64 * k);
        }
        if (i + 2 < e) {
            const char* planes = reinterpret_cast<const char*>(tris[i + 2]->planes);
            for (int k = 0; k < 3; ++k) __builtin_prefetch(planes + 64 * k);
        }
        const Tri* t = tris[i];
        if (t->state != cur) {
            if (!Deferrable(states[t->state])) direct = false;   // where a run would end
            if (!run.empty() && !Deferrable(states[t->state])) endRun();   // (never set unless defer)
            if (run.empty()) use(t->state);
            else flags(states[t->state]);   // the run goes on: its pixels are shaded later
        }
        const int cx0 = std::max(x0, t->minX), cx1 = std::min(x1, t->maxX);
        const int cy0 = std::max(y0, t->minY), cy1 = std::min(y1, t->maxY);
        const u32 mask = cz.Mask(cx0, cx1, cy0, cy1);
        if (skippable && shortcuts && t->zlo >= 1.0f && t->zlo <= 16777216.0f && cz.AllBelow(mask, u32(t->zlo))) continue;
        if (deferrable && run.empty() && !direct) {
            // a new run: deferred where the tile's last one covered its pixels about twice
            direct = tileOverdraw[tile] < 1.5f && (tileRuns[tile]++ & 15) != 0;
        }
        if (deferrable && !direct) {
            // the batch's pixels (another snapshot's, drawn before) land before the depth
            // pass, which starts from the depth they leave
            if (idBase + u32(run.size()) >= kIdLimit) {
                endRun();
                std::fill_n(ids.get(), kTileW * kTileH, kNoId);
                idBase = 0;
            }
            // only a run with the alpha test may draw pixels again: it saves the depth it
            // starts from (a run without it ends where one with it would join)
            const bool mayFail = !states[t->state].alphaTrivial;
            if (mayFail && !runSaved && !run.empty()) endRun();
            if (run.empty()) {
                if (b.n) FlushBatch(states[cur], b);
                runSaved = mayFail;
                savedRows = mayFail && shortcuts ? 0u : ~0u;
                if (mayFail && !shortcuts)
                    for (int y = y0; y <= y1; ++y)
                        std::copy_n(efbDepth + size_t(y) * kEfbStride + x0, x1 - x0 + 1, depth0.get() + (y - y0) * kTileW);
            }
            // the rows saved as the run first reaches them: nothing else writes depth
            // in the tile while the run goes on
            static_assert(kTileH == 32);
            for (u32 m = ((2u << (cy1 - y0)) - (1u << (cy0 - y0))) & ~savedRows; m; m &= m - 1) {
                const int r = __builtin_ctz(m);
                std::copy_n(efbDepth + size_t(y0 + r) * kEfbStride + x0, x1 - x0 + 1, depth0.get() + r * kTileW);
                savedRows |= 1u << r;
            }
            ip.id = idBase + u32(run.size());
            ip.any = false;
            RasterTriDefer<1>(*t, cy0, cy1, cx0, cx1, x1, b, tested, &ip);
            run.push_back({t, s16(cx0), s16(cx1), s16(cy0), s16(cy1), ip.any, false, -1, -1});
            if (ip.any) {
                rx0 = std::min(rx0, cx0); rx1 = std::max(rx1, cx1);
                ry0 = std::min(ry0, cy0); ry1 = std::max(ry1, cy1);
            }
            if (ip.any && states[t->state].zEnable) cz.dirty |= mask;   // else no depth written
            continue;
        }
        // a triangle that adds no pixel to the batch writes no depth
        const u64 added = b.shaded + u64(b.n);
        RasterTri(*t, cy0, cy1, cx0, cx1, x1, b, tested);
        if (writesDepth && b.shaded + u64(b.n) != added) cz.dirty |= mask;
    }
    endRun();
    if (cur != ~0u) FlushBatch(states[cur], b);
    testedTotal += tested;
    shadedTotal += b.shaded;
}

} // namespace gx

void GXHostSetTileShortcuts(bool on)
{
    gx::FlushRaster();
    gx::tileShortcuts = on;
}
