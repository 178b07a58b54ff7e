// GxRasterSample.cpp: texture sampling for a batch: nearest and bilinear at level 0 with
// dedicated loops per wrap mode (AVX2 for bilinear in every wrap mode, repeat and mirror on
// power-of-two sizes), and the level of detail with mipmaps: chosen per 2 x 2 pixel quad from
// the differences of s and t across it, as the graphics processor does, eight pixels a step.
#include "GxRasterInternal.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace gx {

bool samplerShortcuts = true;

static inline s32 FloorI(f32 v)
{
    if (!(v > -1073741824.0f)) return -1073741824;
    if (!(v < 1073741824.0f)) return 1073741823;
    const s32 i = s32(v);
    return i - (v < f32(i) ? 1 : 0);
}

__attribute__((always_inline)) static inline s32 Wrap(s32 i, s32 n, u32 mode)
{
    if (mode == GX_CLAMP) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    if (mode == GX_MIRROR) {
        s32 p = i % (2 * n);
        if (p < 0) p += 2 * n;
        return p < n ? p : 2 * n - 1 - p;
    }
    if ((n & (n - 1)) == 0) return i & (n - 1);
    s32 p = i % n;
    return p < 0 ? p + n : p;
}

static inline u32 Lerp2(u32 a, u32 b, u32 f)
{
    // Two 8-bit channels per 32-bit word at once.
    const u32 lo = (((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const u32 hi = ((((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return lo | (hi << 8);
}

// A lane's texel as four components, or packed (outG null: the fused shading loops unpack it).
static inline void Put(u32 c, int i, s32* outR, s32* outG, s32* outB, s32* outA)
{
    if (!outG) { outR[i] = s32(c); return; }
    outR[i] = s32(c & 255); outG[i] = s32((c >> 8) & 255); outB[i] = s32((c >> 16) & 255); outA[i] = s32(c >> 24);
}

__attribute__((always_inline)) static inline u32 SampleLevel(const TexLevel& L, f32 u, f32 v, bool linear, u8 ws, u8 wt)
{
    if (!linear) {
        const s32 iu = Wrap(FloorI(u), L.w, ws), iv = Wrap(FloorI(v), L.h, wt);
        return L.texels[size_t(iv) * L.w + iu];
    }
    // 8 fractional bits of texel position
    const s32 U = FloorI(u * 256.0f - 128.0f), V = FloorI(v * 256.0f - 128.0f);
    const s32 iu = U >> 8, iv = V >> 8;
    const u32 fu = u32(U & 255), fv = u32(V & 255);
    const s32 u0 = Wrap(iu, L.w, ws), u1 = Wrap(iu + 1, L.w, ws);
    const s32 v0 = Wrap(iv, L.h, wt), v1 = Wrap(iv + 1, L.h, wt);
    const u32* r0 = L.texels + size_t(v0) * L.w;
    const u32* r1 = L.texels + size_t(v1) * L.w;
    return Lerp2(Lerp2(r0[u0], r0[u1], fu), Lerp2(r1[u0], r1[u1], fu), fv);
}

template <bool Linear, u32 WS, u32 WT>
static void SampleLevel0(const TexLevel& L, const Batch& b, s32* outR, s32* outG, s32* outB, s32* outA)
{
    const f32 W = f32(L.w), H = f32(L.h);
    for (int i = 0; i < b.n; ++i) {
        const u32 c = SampleLevel(L, b.s[i] * W, b.t[i] * H, Linear, u8(WS), u8(WT));
        Put(c, i, outR, outG, outB, outA);
    }
}

// Bilinear, both directions repeating on power-of-two sizes; the AVX2 form does eight
// pixels at once with the same integer arithmetic, so both give the same texels.
static inline u32 BilinearRepeatPow2(const TexLevel& L, f32 s, f32 t)
{
    const s32 mw = L.w - 1, mh = L.h - 1;
    f32 u = s * (f32(L.w) * 256.0f) - 128.0f, v = t * (f32(L.h) * 256.0f) - 128.0f;
    u = u > -1.0e9f ? (u < 1.0e9f ? u : 1.0e9f) : -1.0e9f;
    v = v > -1.0e9f ? (v < 1.0e9f ? v : 1.0e9f) : -1.0e9f;
    s32 U = s32(u), V = s32(v);
    U -= (u < f32(U)) ? 1 : 0;
    V -= (v < f32(V)) ? 1 : 0;
    const s32 u0 = (U >> 8) & mw, u1 = ((U >> 8) + 1) & mw, v0 = (V >> 8) & mh, v1 = ((V >> 8) + 1) & mh;
    const u32 fu = u32(U & 255), fv = u32(V & 255);
    const u32* tx = L.texels;
    const u32 top = Lerp2(tx[v0 * L.w + u0], tx[v0 * L.w + u1], fu);
    const u32 bot = Lerp2(tx[v1 * L.w + u0], tx[v1 * L.w + u1], fu);
    return Lerp2(top, bot, fv);
}

static void SampleBilinearRepeatPow2(const TexLevel& L, const Batch& b, s32* outR, s32* outG, s32* outB, s32* outA)
{
    for (int i = 0; i < b.n; ++i) {
        const u32 px = BilinearRepeatPow2(L, b.s[i], b.t[i]);
        Put(px, i, outR, outG, outB, outA);
    }
}

__attribute__((target("avx2"), always_inline)) static inline void StoreX8(__m256i px, int i, s32* outR, s32* outG, s32* outB, s32* outA)
{
    if (!outG) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(outR + i), px); return; }
    const __m256i m255 = _mm256_set1_epi32(255);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outR + i), _mm256_and_si256(px, m255));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outG + i), _mm256_and_si256(_mm256_srli_epi32(px, 8), m255));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outB + i), _mm256_and_si256(_mm256_srli_epi32(px, 16), m255));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outA + i), _mm256_srli_epi32(px, 24));
}

__attribute__((target("avx2"), always_inline)) static inline __m256i Lerp2x8(__m256i a, __m256i b, __m256i f)
{
    const __m256i m = _mm256_set1_epi32(0x00FF00FF);
    const __m256i g = _mm256_sub_epi32(_mm256_set1_epi32(256), f);
    const __m256i lo = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, m), g),
                                                                          _mm256_mullo_epi32(_mm256_and_si256(b, m), f)), 8), m);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), m), g),
                                                                          _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, 8), m), f)), 8), m);
    return _mm256_or_si256(lo, _mm256_slli_epi32(hi, 8));
}

// Lerp2x8 for weights f in 0 .. 255 (a texel fraction): each channel's sum stays below 2^16,
// so 16-bit products give the same bits in half the multiplies' width.
__attribute__((target("avx2"), always_inline)) static inline __m256i Lerp2x8Frac(__m256i a, __m256i b, __m256i f)
{
    const __m256i m = _mm256_set1_epi32(0x00FF00FF);
    const __m256i f16 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    const __m256i g16 = _mm256_sub_epi16(_mm256_set1_epi16(256), f16);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, m), g16),
                                                          _mm256_mullo_epi16(_mm256_and_si256(b, m), f16)), 8);
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(a, 8), g16), _mm256_mullo_epi16(_mm256_srli_epi16(b, 8), f16));
    return _mm256_or_si256(lo, _mm256_and_si256(hi, _mm256_set1_epi32(s32(0xFF00FF00u))));
}

// The four texels of each lane's bilinear footprint: rows r0 and r1, columns u0 and u1.
// Where every lane's two columns are neighbours (all but the lanes at a wrapped or clamped
// edge), each row's pair is one 64-bit load: eight plain loads a row (cheaper than the
// gathers on the processors measured). The pair starts at the lesser column (inside the
// row, as the greater is), swapped back where u0 is the greater.
__attribute__((target("avx2"), always_inline)) static inline void GatherPairsX8(const int* base, __m256i at, __m256i& lo, __m256i& hi)
{
    alignas(32) s32 k[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(k), at);
    asm("" : "+m"(k));   // the indices read back as plain loads (cheaper than extracting each lane)
    auto pair = [&](int j) {
        long long v;
        std::memcpy(&v, base + k[j], 8);
        return v;
    };
    // [x0 y0 x1 y1 | x4 y4 x5 y5] and [x2 y2 x3 y3 | x6 y6 x7 y7]: the shuffles give lanes in order
    const __m256 p = _mm256_castsi256_ps(_mm256_set_m128i(_mm_set_epi64x(pair(5), pair(4)), _mm_set_epi64x(pair(1), pair(0))));
    const __m256 q = _mm256_castsi256_ps(_mm256_set_m128i(_mm_set_epi64x(pair(7), pair(6)), _mm_set_epi64x(pair(3), pair(2))));
    lo = _mm256_castps_si256(_mm256_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
    hi = _mm256_castps_si256(_mm256_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
}

// maySwap: u0 may be the greater column of a neighbouring pair (mirror wrap). Without it,
// only u1 = u0 + 1 takes the pairs (repeat on two texels, the one other case, gathers).
// w: the rows' widths. With the sampler's shortcuts, lanes at a clamped or mirrored edge
// (u0 = u1) take the pairs too: both columns are in the pair from min(u0, u1, w - 2), each
// its lesser or greater texel; the gathers are left for repeat's wrapped lanes and rows
// one texel wide.
__attribute__((target("avx2"), always_inline)) static inline void GatherQuadX8(const int* base, __m256i r0, __m256i r1, __m256i u0, __m256i u1,
                                                               __m256i w, __m256i& a, __m256i& b, __m256i& c, __m256i& d,
                                                               bool maySwap = true)
{
    const __m256i du = _mm256_sub_epi32(u1, u0);
    __m256i adj = _mm256_cmpeq_epi32(du, _mm256_set1_epi32(1));
    if (maySwap) adj = _mm256_or_si256(adj, _mm256_cmpeq_epi32(du, _mm256_set1_epi32(-1)));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(adj)) != 0xFF) {
        if (samplerShortcuts) {
            const __m256i one = _mm256_set1_epi32(1), two = _mm256_set1_epi32(2);
            const __m256i first = _mm256_min_epi32(_mm256_min_epi32(u0, u1), _mm256_sub_epi32(w, two));
            const __m256i d0 = _mm256_sub_epi32(u0, first), d1 = _mm256_sub_epi32(u1, first);
            const __m256i bad = _mm256_or_si256(_mm256_andnot_si256(one, _mm256_or_si256(d0, d1)), _mm256_cmpgt_epi32(two, w));
            if (_mm256_testz_si256(bad, bad)) {
                const __m256i hi0 = _mm256_cmpeq_epi32(d0, one), hi1 = _mm256_cmpeq_epi32(d1, one);
                __m256i lo, hi;
                GatherPairsX8(base, _mm256_add_epi32(r0, first), lo, hi);
                a = _mm256_blendv_epi8(lo, hi, hi0);
                b = _mm256_blendv_epi8(lo, hi, hi1);
                GatherPairsX8(base, _mm256_add_epi32(r1, first), lo, hi);
                c = _mm256_blendv_epi8(lo, hi, hi0);
                d = _mm256_blendv_epi8(lo, hi, hi1);
                return;
            }
        }
        a = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, u0), 4);
        b = _mm256_i32gather_epi32(base, _mm256_add_epi32(r0, u1), 4);
        c = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, u0), 4);
        d = _mm256_i32gather_epi32(base, _mm256_add_epi32(r1, u1), 4);
        return;
    }
    if (!maySwap) {
        GatherPairsX8(base, _mm256_add_epi32(r0, u0), a, b);
        GatherPairsX8(base, _mm256_add_epi32(r1, u0), c, d);
        return;
    }
    const __m256i first = _mm256_min_epi32(u0, u1), swap = _mm256_cmpgt_epi32(u0, u1);
    __m256i lo, hi;
    GatherPairsX8(base, _mm256_add_epi32(r0, first), lo, hi);
    a = _mm256_blendv_epi8(lo, hi, swap);
    b = _mm256_blendv_epi8(hi, lo, swap);
    GatherPairsX8(base, _mm256_add_epi32(r1, first), lo, hi);
    c = _mm256_blendv_epi8(lo, hi, swap);
    d = _mm256_blendv_epi8(hi, lo, swap);
}

__attribute__((target("avx2")))
static void SampleBilinearRepeatPow2Avx2(const TexLevel& L, const Batch& b, s32* outR, s32* outG, s32* outB, s32* outA)
{
    const __m256 W = _mm256_set1_ps(f32(L.w) * 256.0f), H = _mm256_set1_ps(f32(L.h) * 256.0f);
    const __m256 half = _mm256_set1_ps(128.0f), lo = _mm256_set1_ps(-1.0e9f), hi = _mm256_set1_ps(1.0e9f);
    const __m256i mw = _mm256_set1_epi32(L.w - 1), mh = _mm256_set1_epi32(L.h - 1), sw = _mm256_set1_epi32(L.w);
    const __m256i one = _mm256_set1_epi32(1), m255 = _mm256_set1_epi32(255);
    const int* tx = reinterpret_cast<const int*>(L.texels);
    int i = 0;
    for (; i < b.n; i += 8) {   // whole vectors: see VectorEnd
        __m256 u = _mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(b.s + i), W), half);
        __m256 v = _mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(b.t + i), H), half);
        u = _mm256_min_ps(_mm256_max_ps(u, lo), hi);
        v = _mm256_min_ps(_mm256_max_ps(v, lo), hi);
        __m256i U = _mm256_cvttps_epi32(u), V = _mm256_cvttps_epi32(v);
        U = _mm256_add_epi32(U, _mm256_castps_si256(_mm256_cmp_ps(u, _mm256_cvtepi32_ps(U), _CMP_LT_OQ)));
        V = _mm256_add_epi32(V, _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_cvtepi32_ps(V), _CMP_LT_OQ)));
        const __m256i iu = _mm256_srai_epi32(U, 8), iv = _mm256_srai_epi32(V, 8);
        const __m256i u0 = _mm256_and_si256(iu, mw), u1 = _mm256_and_si256(_mm256_add_epi32(iu, one), mw);
        const __m256i r0 = _mm256_mullo_epi32(_mm256_and_si256(iv, mh), sw);
        const __m256i r1 = _mm256_mullo_epi32(_mm256_and_si256(_mm256_add_epi32(iv, one), mh), sw);
        const __m256i fu = _mm256_and_si256(U, m255), fv = _mm256_and_si256(V, m255);
        __m256i a, bb, c, d;
        GatherQuadX8(tx, r0, r1, u0, u1, sw, a, bb, c, d, false);
        const __m256i px = Lerp2x8Frac(Lerp2x8Frac(a, bb, fu), Lerp2x8Frac(c, d, fu), fv);
        StoreX8(px, i, outR, outG, outB, outA);
    }
    for (; i < b.n; ++i) {
        const u32 px = BilinearRepeatPow2(L, b.s[i], b.t[i]);
        Put(px, i, outR, outG, outB, outA);
    }
}

// ---- AVX2 sampling with any wrap mode ------------------------------------------------------
// The same integer steps as SampleLevel: a position's floor clamped as FloorI does, the wrap
// of each of the two texel columns and rows, four gathers and the two-channel lerps.
__attribute__((target("avx2"), always_inline)) static inline __m256i FloorIx8(__m256 v)
{
    // NaN and below -2^30 give -2^30, 2^30 and above 2^30 - 1, as FloorI
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1073741824.0f)), _mm256_set1_ps(1073741824.0f));
    return _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_floor_ps(v)), _mm256_set1_epi32(1073741823));
}

// Wrap of texel index i into n texels (n a power of two for repeat and mirror).
__attribute__((target("avx2"), always_inline)) static inline __m256i WrapX8(__m256i i, __m256i n, u32 mode)
{
    const __m256i one = _mm256_set1_epi32(1);
    if (mode == GX_CLAMP) return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), _mm256_sub_epi32(n, one));
    if (mode == GX_MIRROR) {
        const __m256i n2 = _mm256_add_epi32(n, n);
        const __m256i p = _mm256_and_si256(i, _mm256_sub_epi32(n2, one));
        const __m256i back = _mm256_sub_epi32(_mm256_sub_epi32(n2, one), p);
        return _mm256_blendv_epi8(back, p, _mm256_cmpgt_epi32(n, p));
    }
    return _mm256_and_si256(i, _mm256_sub_epi32(n, one));
}

// Eight texels at (u, v) in texel units: from the texels at `base` + off, rows w wide, h high;
// lin: bilinear (lanes all ones), else nearest.
__attribute__((target("avx2"), always_inline)) static inline __m256i FetchX8(const int* base, __m256i off, __m256i w, __m256i h, __m256 u,
                                                            __m256 v, __m256i lin, u32 ws, u32 wt)
{
    const __m256 k256 = _mm256_set1_ps(256.0f);
    const __m256 half = _mm256_and_ps(_mm256_castsi256_ps(lin), _mm256_set1_ps(128.0f));
    const __m256i U = FloorIx8(_mm256_sub_ps(_mm256_mul_ps(u, k256), half));
    const __m256i V = FloorIx8(_mm256_sub_ps(_mm256_mul_ps(v, k256), half));
    const __m256i one = _mm256_set1_epi32(1), fm = _mm256_and_si256(lin, _mm256_set1_epi32(255));
    const __m256i iu = _mm256_srai_epi32(U, 8), iv = _mm256_srai_epi32(V, 8);
    const __m256i u0 = WrapX8(iu, w, ws), u1 = WrapX8(_mm256_add_epi32(iu, one), w, ws);
    const __m256i r0 = _mm256_add_epi32(off, _mm256_mullo_epi32(WrapX8(iv, h, wt), w));
    const __m256i r1 = _mm256_add_epi32(off, _mm256_mullo_epi32(WrapX8(_mm256_add_epi32(iv, one), h, wt), w));
    const __m256i fu = _mm256_and_si256(U, fm), fv = _mm256_and_si256(V, fm);
    __m256i a, bb, c, d;
    GatherQuadX8(base, r0, r1, u0, u1, w, a, bb, c, d, ws == GX_MIRROR);
    return Lerp2x8Frac(Lerp2x8Frac(a, bb, fu), Lerp2x8Frac(c, d, fu), fv);
}

// Level 0 in any wrap mode (repeat and mirror on power-of-two sizes), bilinear or nearest.
template <bool Linear, u32 WS, u32 WT>
__attribute__((target("avx2"))) static void SampleLevel0Avx2(const TexLevel& L, const Batch& b, s32* outR, s32* outG, s32* outB,
                                                             s32* outA)
{
    const __m256 W = _mm256_set1_ps(f32(L.w)), H = _mm256_set1_ps(f32(L.h));
    const __m256i w = _mm256_set1_epi32(L.w), h = _mm256_set1_epi32(L.h), off = _mm256_setzero_si256();
    const __m256i lin = _mm256_set1_epi32(Linear ? -1 : 0);
    const int* tx = reinterpret_cast<const int*>(L.texels);
    int i = 0;
    for (; i < b.n; i += 8) {   // whole vectors: see VectorEnd
        const __m256 u = _mm256_mul_ps(_mm256_loadu_ps(b.s + i), W), v = _mm256_mul_ps(_mm256_loadu_ps(b.t + i), H);
        StoreX8(FetchX8(tx, off, w, h, u, v, lin, WS, WT), i, outR, outG, outB, outA);
    }
    for (; i < b.n; ++i) {
        const u32 c = SampleLevel(L, b.s[i] * L.w, b.t[i] * L.h, Linear, u8(WS), u8(WT));
        Put(c, i, outR, outG, outB, outA);
    }
}


using SampleFn = void (*)(const TexLevel&, const Batch&, s32*, s32*, s32*, s32*);
template <bool Linear> static SampleFn PickSampler(u32 ws, u32 wt)
{
    static const SampleFn table[3][3] = {
        {SampleLevel0<Linear, 0, 0>, SampleLevel0<Linear, 0, 1>, SampleLevel0<Linear, 0, 2>},
        {SampleLevel0<Linear, 1, 0>, SampleLevel0<Linear, 1, 1>, SampleLevel0<Linear, 1, 2>},
        {SampleLevel0<Linear, 2, 0>, SampleLevel0<Linear, 2, 1>, SampleLevel0<Linear, 2, 2>}};
    return table[ws > 2 ? 0 : ws][wt > 2 ? 0 : wt];
}
template <bool Linear> static SampleFn PickSamplerAvx2(u32 ws, u32 wt)
{
    static const SampleFn table[3][3] = {
        {SampleLevel0Avx2<Linear, 0, 0>, SampleLevel0Avx2<Linear, 0, 1>, SampleLevel0Avx2<Linear, 0, 2>},
        {SampleLevel0Avx2<Linear, 1, 0>, SampleLevel0Avx2<Linear, 1, 1>, SampleLevel0Avx2<Linear, 1, 2>},
        {SampleLevel0Avx2<Linear, 2, 0>, SampleLevel0Avx2<Linear, 2, 1>, SampleLevel0Avx2<Linear, 2, 2>}};
    return table[ws > 2 ? 0 : ws][wt > 2 ? 0 : wt];
}

// s and t over [i0, i1) in whole vectors of eight (the batch's arrays have a spare vector):
// the same steps as the plain loops in SampleTexture.
__attribute__((target("avx2"))) static void CoordsAvx2(Batch& b, int i0, int i1, const f32* st, const f32* q)
{
    const __m256 s0 = _mm256_set1_ps(st[0]), s1 = _mm256_set1_ps(st[1]), s2 = _mm256_set1_ps(st[2]);
    const __m256 t0 = _mm256_set1_ps(st[3]), t1 = _mm256_set1_ps(st[4]), t2 = _mm256_set1_ps(st[5]);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    for (int i = i0; i < i1; i += 8) {
        const __m256 fx = _mm256_loadu_ps(b.fx + i), fy = _mm256_loadu_ps(b.fy + i);
        __m256 r;
        if (q) {
            const __m256 qq = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(q[0]), _mm256_mul_ps(_mm256_set1_ps(q[1]), fx)),
                                            _mm256_mul_ps(_mm256_set1_ps(q[2]), fy));
            r = _mm256_and_ps(_mm256_cmp_ps(qq, zero, _CMP_NEQ_UQ), _mm256_div_ps(one, qq));   // q != 0 ? 1 / q : 0
        } else {
            r = _mm256_loadu_ps(b.w + i);
        }
        _mm256_storeu_ps(b.s + i, _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(s0, _mm256_mul_ps(s1, fx)), _mm256_mul_ps(s2, fy)), r));
        _mm256_storeu_ps(b.t + i, _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(t0, _mm256_mul_ps(t1, fx)), _mm256_mul_ps(t2, fy)), r));
    }
}

// ---- level of detail per quad ------------------------------------------------------------
// log2 of x > 0 from its exponent and an odd series in (m - 1) / (m + 1) of its mantissa m in
// [1, 2): within 4e-5, well under the 1/256 the mipmap blend resolves. The plain and AVX2
// forms take the same steps in the same order, so they choose the same levels.
static inline f32 FastLog2(f32 x)
{
    u32 bits;
    std::memcpy(&bits, &x, 4);
    const f32 e = f32(s32(bits >> 23) - 127);
    const u32 mb = (bits & 0x007FFFFFu) | 0x3F800000u;
    f32 m;
    std::memcpy(&m, &mb, 4);
    const f32 z = (m - 1.0f) / (m + 1.0f), z2 = z * z;
    const f32 p = z * (2.8853901f + z2 * (0.9617967f + z2 * (0.5770780f + z2 * 0.4121986f)));
    return e + p;
}

__attribute__((target("avx2"))) static inline __m256 FastLog2x8(__m256 x)
{
    const __m256i bits = _mm256_castps_si256(x);
    const __m256 e = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127)));
    const __m256 m = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007FFFFF)), _mm256_set1_epi32(0x3F800000)));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 z = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one)), z2 = _mm256_mul_ps(z, z);
    __m256 p = _mm256_add_ps(_mm256_set1_ps(0.5770780f), _mm256_mul_ps(z2, _mm256_set1_ps(0.4121986f)));
    p = _mm256_add_ps(_mm256_set1_ps(0.9617967f), _mm256_mul_ps(z2, p));
    p = _mm256_mul_ps(z, _mm256_add_ps(_mm256_set1_ps(2.8853901f), _mm256_mul_ps(z2, p)));
    return _mm256_add_ps(e, p);
}

// One triangle's planes of s, t and their divisor (q when projective, else w), values at the
// origin, d/dx and d/dy; mode 0 divides by q (0 where q is 0), 1 by w, 2 by nothing.
struct LodPlanes { f32 s[3], t[3], q[3]; f32 ox, oy; int mode; };

static inline f32 ClampLod(const Sampler& S, f32 rho)
{
    f32 lod = rho > 0.0f ? 0.5f * FastLog2(rho) : -16.0f;
    lod += S.lodBias;
    return lod < S.minLod ? S.minLod : (lod > S.maxLod ? S.maxLod : lod);
}

static inline void StAt(const LodPlanes& P, f32 fx, f32 fy, f32& s, f32& t)
{
    f32 r = 1.0f;
    if (P.mode != 2) {
        const f32 q = P.q[0] + P.q[1] * fx + P.q[2] * fy;
        r = P.mode == 0 ? (q != 0.0f ? 1.0f / q : 0.0f) : 1.0f / q;
    }
    s = (P.s[0] + P.s[1] * fx + P.s[2] * fy) * r;
    t = (P.t[0] + P.t[1] * fx + P.t[2] * fy) * r;
}

static f32 QuadLod(const LodPlanes& P, const Sampler& S, const TexImage& img, s32 x, s32 y)
{
    const f32 fx = f32(x & ~1) + 0.5f - P.ox, fy = f32(y & ~1) + 0.5f - P.oy;
    f32 s00, t00, s10, t10, s01, t01;
    StAt(P, fx, fy, s00, t00);
    StAt(P, fx + 1.0f, fy, s10, t10);
    StAt(P, fx, fy + 1.0f, s01, t01);
    const f32 W0 = f32(img.level[0].w), H0 = f32(img.level[0].h);
    const f32 dsdx = (s10 - s00) * W0, dtdx = (t10 - t00) * H0, dsdy = (s01 - s00) * W0, dtdy = (t01 - t00) * H0;
    const f32 ax = dsdx * dsdx + dtdx * dtdx, ay = dsdy * dsdy + dtdy * dtdy;
    return ClampLod(S, ax > ay ? ax : ay);
}

__attribute__((target("avx2"))) static inline void StAtX8(const LodPlanes& P, __m256 fx, __m256 fy, __m256& s, __m256& t)
{
    __m256 r = _mm256_set1_ps(1.0f);
    if (P.mode != 2) {
        const __m256 q = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(P.q[0]), _mm256_mul_ps(_mm256_set1_ps(P.q[1]), fx)),
                                       _mm256_mul_ps(_mm256_set1_ps(P.q[2]), fy));
        r = _mm256_div_ps(r, q);
        if (P.mode == 0) r = _mm256_and_ps(_mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_NEQ_UQ), r);
    }
    s = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(P.s[0]), _mm256_mul_ps(_mm256_set1_ps(P.s[1]), fx)),
                                    _mm256_mul_ps(_mm256_set1_ps(P.s[2]), fy)), r);
    t = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(P.t[0]), _mm256_mul_ps(_mm256_set1_ps(P.t[1]), fx)),
                                    _mm256_mul_ps(_mm256_set1_ps(P.t[2]), fy)), r);
}

// The level of detail of eight quads from s and t at their pixel centres (x, y), (x + 1, y)
// and (x, y + 1), as QuadLod.
__attribute__((target("avx2"))) static inline __m256 LodFromX8(const Sampler& S, __m256 W0, __m256 H0, __m256 s00, __m256 t00,
                                                              __m256 s10, __m256 t10, __m256 s01, __m256 t01)
{
    const __m256 zero = _mm256_setzero_ps(), k05 = _mm256_set1_ps(0.5f), none = _mm256_set1_ps(-16.0f);
    const __m256 bias = _mm256_set1_ps(S.lodBias), lo = _mm256_set1_ps(S.minLod), hi = _mm256_set1_ps(S.maxLod);
    const __m256 dsdx = _mm256_mul_ps(_mm256_sub_ps(s10, s00), W0), dtdx = _mm256_mul_ps(_mm256_sub_ps(t10, t00), H0);
    const __m256 dsdy = _mm256_mul_ps(_mm256_sub_ps(s01, s00), W0), dtdy = _mm256_mul_ps(_mm256_sub_ps(t01, t00), H0);
    const __m256 ax = _mm256_add_ps(_mm256_mul_ps(dsdx, dsdx), _mm256_mul_ps(dtdx, dtdx));
    const __m256 ay = _mm256_add_ps(_mm256_mul_ps(dsdy, dsdy), _mm256_mul_ps(dtdy, dtdy));
    const __m256 rho = _mm256_blendv_ps(ay, ax, _mm256_cmp_ps(ax, ay, _CMP_GT_OQ));
    __m256 l = _mm256_blendv_ps(none, _mm256_mul_ps(k05, FastLog2x8(rho)), _mm256_cmp_ps(rho, zero, _CMP_GT_OQ));
    l = _mm256_add_ps(l, bias);
    // lod < min ? min : (lod > max ? max : lod)
    return _mm256_blendv_ps(_mm256_blendv_ps(l, hi, _mm256_cmp_ps(l, hi, _CMP_GT_OQ)), lo, _mm256_cmp_ps(l, lo, _CMP_LT_OQ));
}

// The level of detail of eight quads whose first pixel centres are (fx, fy), as QuadLod.
__attribute__((target("avx2"))) static inline __m256 LodX8(const LodPlanes& P, const Sampler& S, __m256 W0, __m256 H0, __m256 fx,
                                                          __m256 fy)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 s00, t00, s10, t10, s01, t01;
    StAtX8(P, fx, fy, s00, t00);
    StAtX8(P, _mm256_add_ps(fx, one), fy, s10, t10);
    StAtX8(P, fx, _mm256_add_ps(fy, one), s01, t01);
    return LodFromX8(S, W0, H0, s00, t00, s10, t10, s01, t01);
}

// Lanes 0, 2, .. 14 and 1, 3, .. 15 of the 16 values at p: the left and right pixels of eight quads.
__attribute__((target("avx2"))) static inline void SplitPairsX8(const f32* p, __m256& left, __m256& right)
{
    // [p0 .. p3 | p8 .. p11] and [p4 .. p7 | p12 .. p15]: the shuffles give lanes in order
    const __m256 a = _mm256_loadu2_m128(p + 8, p), b = _mm256_loadu2_m128(p + 12, p + 4);
    left = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    right = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}

// Whether x + 0.5 - o and its sum with 1 are exact for every pixel x of the frame buffer
// (o in 1/16 pixels, small): then a quad's centre plus one is the next pixel's own centre.
static inline bool ExactCentres(f32 o)
{
    return o > -65536.0f && o < 65536.0f && o * 16.0f == f32(s32(o * 16.0f));
}

// QuadLod for the pixels [i0, i1) of one triangle (rows in order, each left to right), writing
// whole vectors of eight (lod and the batch's x and y have a spare vector; what a step writes
// past the pixels it covers, the next step writes again). Where the 16 pixels from i (15 when
// the first is odd) are neighbours in one row, they lie in eight quads: those are computed
// once and spread two pixels a quad, half the work. Else eight pixels, a quad each. Same
// values either way.
__attribute__((target("avx2"))) static void QuadLodAvx2(const LodPlanes& P, const Sampler& S, const TexImage& img, const Batch& b,
                                                        int i0, int i1, f32* lod)
{
    const __m256i even = _mm256_set1_epi32(~1), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 half = _mm256_set1_ps(0.5f), ox = _mm256_set1_ps(P.ox), oy = _mm256_set1_ps(P.oy);
    const __m256 W0 = _mm256_set1_ps(f32(img.level[0].w)), H0 = _mm256_set1_ps(f32(img.level[0].h));
    // The batch's s and t (CoordsAvx2: the same planes and steps as StAtX8) are those at the
    // pixel centres; on a run from an even x they give one or two of a quad's three corners.
    const bool reuse = samplerShortcuts && ExactCentres(P.ox) && ExactCentres(P.oy);
    for (int i = i0; i < i1;) {
        const s32 x0 = b.x[i], odd = x0 & 1, last = i + 15 - odd;
        if (last < i1 && b.y[last] == b.y[i] && b.x[last] - x0 == 15 - odd) {
            if (reuse && !odd) {
                const __m256i qx = _mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_add_epi32(lane, lane));
                const __m256 fx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(qx), half), ox);
                const __m256 fy = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(f32(b.y[i] & ~1)), half), oy);
                const __m256 one = _mm256_set1_ps(1.0f);
                __m256 s00, t00, s10, t10, s01, t01, sr, tr;
                if (b.y[i] & 1) {
                    SplitPairsX8(b.s + i, s01, sr);
                    SplitPairsX8(b.t + i, t01, tr);
                    StAtX8(P, fx, fy, s00, t00);
                    StAtX8(P, _mm256_add_ps(fx, one), fy, s10, t10);
                } else {
                    SplitPairsX8(b.s + i, s00, s10);
                    SplitPairsX8(b.t + i, t00, t10);
                    StAtX8(P, fx, _mm256_add_ps(fy, one), s01, t01);
                }
                const __m256 q = LodFromX8(S, W0, H0, s00, t00, s10, t10, s01, t01);
                const __m256i ia = _mm256_srli_epi32(lane, 1), ib = _mm256_add_epi32(ia, _mm256_set1_epi32(4));
                _mm256_storeu_ps(lod + i, _mm256_permutevar8x32_ps(q, ia));
                _mm256_storeu_ps(lod + i + 8, _mm256_permutevar8x32_ps(q, ib));
                i = last + 1;
                continue;
            }
            const __m256i qx = _mm256_add_epi32(_mm256_set1_epi32(x0 - odd), _mm256_add_epi32(lane, lane));
            const __m256 fx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(qx), half), ox);
            const __m256 fy = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(f32(b.y[i] & ~1)), half), oy);
            const __m256 q = LodX8(P, S, W0, H0, fx, fy);
            // pixel j of the run is in quad (j + odd) / 2
            const __m256i o = _mm256_set1_epi32(odd);
            const __m256i ia = _mm256_srli_epi32(_mm256_add_epi32(lane, o), 1);
            const __m256i ib = _mm256_min_epi32(_mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(8)), o), 1),
                                                _mm256_set1_epi32(7));
            _mm256_storeu_ps(lod + i, _mm256_permutevar8x32_ps(q, ia));
            _mm256_storeu_ps(lod + i + 8, _mm256_permutevar8x32_ps(q, ib));
            i = last + 1;
            continue;
        }
        const __m256i xi = _mm256_and_si256(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.x + i))), even);
        const __m256i yi = _mm256_and_si256(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.y + i))), even);
        const __m256 fx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(xi), half), ox);
        const __m256 fy = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(yi), half), oy);
        _mm256_storeu_ps(lod + i, LodX8(P, S, W0, H0, fx, fy));
        i += 8;
    }
}

// Whether the minifying filter reads texels bilinearly (in its level, with mipmaps).
static inline bool MinLinear(const Sampler& S)
{
    return S.mip ? S.minFilter == GX_LIN_MIP_NEAR || S.minFilter == GX_LIN_MIP_LIN : S.minFilter == GX_LINEAR;
}

// One pixel at a chosen level of detail: magnified at 0 and below, else the minifying filter
// on the nearest level or a blend of the two around it.
static u32 SampleAtLod(const Sampler& S, const TexImage& img, f32 s, f32 t, f32 lod)
{
    // a NaN level (from NaN clamps or bias) reads level 0 with the minifying filter, as the
    // vector path does: its floor would index far before the first level
    if (!(lod > 0.0f) || !S.mip) {
        const TexLevel& L = img.level[0];
        const bool lin = lod <= 0.0f ? S.magFilter == GX_LINEAR : MinLinear(S);
        return SampleLevel(L, s * L.w, t * L.h, lin, S.wrapS, S.wrapT);
    }
    const bool lin = MinLinear(S);
    const bool mipLin = S.minFilter == GX_NEAR_MIP_LIN || S.minFilter == GX_LIN_MIP_LIN;
    const s32 last = img.levels - 1;
    if (!mipLin) {
        s32 l = FloorI(lod + 0.5f);
        l = l > last ? last : l;
        const TexLevel& L = img.level[l];
        return SampleLevel(L, s * L.w, t * L.h, lin, S.wrapS, S.wrapT);
    }
    const s32 l = FloorI(lod);
    const u32 f = u32((lod - f32(l)) * 256.0f);
    const s32 la = l > last ? last : l, lb = l + 1 > last ? last : l + 1;
    const TexLevel& A = img.level[la];
    const TexLevel& B = img.level[lb];
    return Lerp2(SampleLevel(A, s * A.w, t * A.h, lin, S.wrapS, S.wrapT), SampleLevel(B, s * B.w, t * B.h, lin, S.wrapS, S.wrapT),
                 f > 256 ? 256 : f);
}

// VectorEnd: the AVX2 samplers run in whole vectors of eight to the batch's size rounded up
// (at most kBatch): s, t and lod are computed that far (per segment, in whole vectors), and
// the lanes past the batch are never read. No plain tail per batch.

// Entry idx (0 .. 15) of a 16-entry table held in two vectors, per lane: two permutes in
// place of a gather.
__attribute__((target("avx2"), always_inline)) static inline __m256i Lookup16(__m256i lo, __m256i hi, __m256i idx)
{
    const __m256i fromHi = _mm256_cmpgt_epi32(idx, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, idx), _mm256_permutevar8x32_epi32(hi, idx), fromHi);
}

// Each lane's level size and place (from the tables and their two-vector forms): one table
// entry for all eight when they share the level (the usual case), else per lane.
__attribute__((target("avx2"), always_inline)) static inline void LevelX8(__m256i l, const int* ws, const int* hs, const int* offs, __m256i ws0,
                                                          __m256i ws1, __m256i hs0, __m256i hs1, __m256i of0, __m256i of1,
                                                          __m256i& w, __m256i& h, __m256i& off)
{
    const int l0 = _mm256_cvtsi256_si32(l);
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(l, _mm256_set1_epi32(l0)))) == 0xFF) {
        w = _mm256_set1_epi32(ws[l0]);
        h = _mm256_set1_epi32(hs[l0]);
        off = _mm256_set1_epi32(offs[l0]);
        return;
    }
    w = Lookup16(ws0, ws1, l);
    h = Lookup16(hs0, hs1, l);
    off = Lookup16(of0, of1, l);
}

// SampleAtLod over the batch's whole vectors of eight; returns where the plain tail starts.
// Levels are found through small tables of their sizes and offsets from level 0 (one block).
// One loop per wrap mode pair and mipmap kind (Mip: 0 none, 1 the nearest level, 2 a blend
// of the two around it): no per-vector branch on the sampler's settings.
template <u32 WS, u32 WT, int Mip>
__attribute__((target("avx2"))) static int SampleLodAvx2(const Sampler& S, const TexImage& img, const Batch& b, const f32* lod,
                                                         s32* outR, s32* outG, s32* outB, s32* outA)
{
    alignas(32) int ws[16] = {}, hs[16] = {}, offs[16] = {};
    const int* base = reinterpret_cast<const int*>(img.level[0].texels);
    for (s32 l = 0; l < img.levels && l < 11; ++l) {
        ws[l] = img.level[l].w;
        hs[l] = img.level[l].h;
        offs[l] = int(reinterpret_cast<const int*>(img.level[l].texels) - base);
    }
    const s32 last = img.levels - 1;
    const bool magLin = S.magFilter == GX_LINEAR;
    const bool minLin = MinLinear(S);   // Mip is 0 exactly when the sampler has no mipmaps
    const bool oneLin = magLin == minLin;    // the same filter magnified or not: no per-lane choice
    const __m256i vlast = _mm256_set1_epi32(last), zeroi = _mm256_setzero_si256();
    const __m256 lastF = _mm256_set1_ps(f32(last));
    const __m256i magL = _mm256_set1_epi32(magLin ? -1 : 0), minL = _mm256_set1_epi32(minLin ? -1 : 0);
    const __m256 zero = _mm256_setzero_ps();
    const __m256i ws0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(ws)), ws1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(ws + 8));
    const __m256i hs0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(hs)), hs1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(hs + 8));
    const __m256i of0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(offs)), of1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(offs + 8));
    int i = 0;
    for (; i < b.n; i += 8) {   // whole vectors: see VectorEnd
        const __m256 l = _mm256_loadu_ps(lod + i);
        const __m256i mag = _mm256_castps_si256(_mm256_cmp_ps(l, zero, _CMP_LE_OQ));
        const __m256i lin = oneLin ? minL : _mm256_blendv_epi8(minL, magL, mag);
        __m256i la = zeroi, lb = zeroi, f = zeroi;
        if (Mip == 1) {
            // floor(l + 0.5) in 0 .. last, NaN to 0 (max gives its second operand for a NaN);
            // truncation is the floor there. Magnified lanes read level 0 alone.
            const __m256 x = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(l, _mm256_set1_ps(0.5f)), zero), lastF);
            la = _mm256_andnot_si256(mag, _mm256_cvttps_epi32(x));
        } else if (Mip == 2) {
            const __m256i fl = FloorIx8(l);
            f = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(l, _mm256_cvtepi32_ps(fl)), _mm256_set1_ps(256.0f))),
                                 _mm256_set1_epi32(256));
            la = _mm256_min_epi32(fl, vlast);
            lb = _mm256_min_epi32(_mm256_add_epi32(fl, _mm256_set1_epi32(1)), vlast);
            la = _mm256_max_epi32(_mm256_andnot_si256(mag, la), zeroi);
            lb = _mm256_max_epi32(_mm256_andnot_si256(mag, lb), zeroi);
            f = _mm256_andnot_si256(mag, f);
        }
        const __m256 s = _mm256_loadu_ps(b.s + i), t = _mm256_loadu_ps(b.t + i);
        __m256i wa, ha, oa;
        LevelX8(la, ws, hs, offs, ws0, ws1, hs0, hs1, of0, of1, wa, ha, oa);
        const __m256i px = FetchX8(base, oa, wa, ha, _mm256_mul_ps(s, _mm256_cvtepi32_ps(wa)),
                                   _mm256_mul_ps(t, _mm256_cvtepi32_ps(ha)), lin, WS, WT);
        if (Mip == 2 && !_mm256_testz_si256(f, f)) {
            __m256i wb, hb, ob;
            LevelX8(lb, ws, hs, offs, ws0, ws1, hs0, hs1, of0, of1, wb, hb, ob);
            const __m256i pb = FetchX8(base, ob, wb, hb, _mm256_mul_ps(s, _mm256_cvtepi32_ps(wb)),
                                       _mm256_mul_ps(t, _mm256_cvtepi32_ps(hb)), lin, WS, WT);
            StoreX8(Lerp2x8(px, pb, f), i, outR, outG, outB, outA);
        } else {
            StoreX8(px, i, outR, outG, outB, outA);
        }
    }
    return i;
}

using SampleLodFn = int (*)(const Sampler&, const TexImage&, const Batch&, const f32*, s32*, s32*, s32*, s32*);
template <int Mip> static SampleLodFn PickSampleLod(u32 ws, u32 wt)
{
    static const SampleLodFn table[3][3] = {
        {SampleLodAvx2<0, 0, Mip>, SampleLodAvx2<0, 1, Mip>, SampleLodAvx2<0, 2, Mip>},
        {SampleLodAvx2<1, 0, Mip>, SampleLodAvx2<1, 1, Mip>, SampleLodAvx2<1, 2, Mip>},
        {SampleLodAvx2<2, 0, Mip>, SampleLodAvx2<2, 1, Mip>, SampleLodAvx2<2, 2, Mip>}};
    return table[ws][wt];
}

void SampleTexture(const DrawState& d, Batch& b, u32 use, bool packed)
{
    const TexUse& u = d.tex[use];
    const Sampler& S = u.s;
    const u32 coord = u.coord;
    // the planes of s, t and q: values at the origin, d/dx and d/dy (see Tri::planeOff)
    const u32 nS = PlaneStride(d.nAttr), k0 = 6 + 8 + 3 * coord, kx = k0 + nS, ky = k0 + 2 * nS;
    const bool proj = (d.layout.coordProjective >> coord) & 1;
    for (int sg = 0; sg < b.nseg; ++sg) {
        const f32* pl = b.segTri[sg]->planes;
        const f32 s0 = pl[k0], s1 = pl[kx], s2 = pl[ky], t0 = pl[k0 + 1], t1 = pl[kx + 1], t2 = pl[ky + 1];
        if (hasAvx2) {
            const f32 st[6] = {s0, s1, s2, t0, t1, t2}, q[3] = {pl[k0 + 2], pl[kx + 2], pl[ky + 2]};
            CoordsAvx2(b, b.segStart[sg], b.segStart[sg + 1], st, proj ? q : nullptr);
            continue;
        }
        const int i0 = b.segStart[sg], i1 = SegmentEnd(i0, b.segStart[sg + 1]);   // see ShadeBatch
        if (proj) {
            const f32 q0 = pl[k0 + 2], q1 = pl[kx + 2], q2 = pl[ky + 2];
            for (int i = i0; i < i1; ++i) {
                const f32 q = q0 + q1 * b.fx[i] + q2 * b.fy[i];
                const f32 r = q != 0.0f ? 1.0f / q : 0.0f;
                b.s[i] = (s0 + s1 * b.fx[i] + s2 * b.fy[i]) * r; b.t[i] = (t0 + t1 * b.fx[i] + t2 * b.fy[i]) * r;
            }
        } else {
            for (int i = i0; i < i1; ++i) {
                const f32 r = b.w[i];
                b.s[i] = (s0 + s1 * b.fx[i] + s2 * b.fy[i]) * r; b.t[i] = (t0 + t1 * b.fx[i] + t2 * b.fy[i]) * r;
            }
        }
    }
    const TexImage& img = *S.img;
    s32* outR = b.tex[use][0];
    s32* outG = packed ? nullptr : b.tex[use][1];
    s32* outB = packed ? nullptr : b.tex[use][2];
    s32* outA = packed ? nullptr : b.tex[use][3];
    if (!S.needLod) {
        const TexLevel& L0 = img.level[0];
        const bool pow2 = (L0.w & (L0.w - 1)) == 0 && (L0.h & (L0.h - 1)) == 0;
        SampleFn fn = S.magFilter == GX_LINEAR ? PickSampler<true>(S.wrapS, S.wrapT) : PickSampler<false>(S.wrapS, S.wrapT);
        const bool lin = S.magFilter == GX_LINEAR;
        if (lin && pow2 && S.wrapS == GX_REPEAT && S.wrapT == GX_REPEAT)
            fn = hasAvx2 ? SampleBilinearRepeatPow2Avx2 : SampleBilinearRepeatPow2;
        else if (hasAvx2 && (pow2 || (S.wrapS == GX_CLAMP && S.wrapT == GX_CLAMP)) && S.wrapS <= GX_MIRROR && S.wrapT <= GX_MIRROR)
            fn = lin ? PickSamplerAvx2<true>(S.wrapS, S.wrapT) : PickSamplerAvx2<false>(S.wrapS, S.wrapT);
        fn(img.level[0], b, outR, outG, outB, outA);
        return;
    }
    // The level of detail per 2 x 2 pixel quad (the quad at even x and y holding the pixel),
    // from the differences of s and t between its pixel centres along x and y, each through the
    // pixel's own triangle's planes; bias clamp, edge LOD and anisotropy are not modelled.
    alignas(32) f32 lod[kBatch + 8];
    for (int sg = 0; sg < b.nseg; ++sg) {
        const Tri& tr = *b.segTri[sg];
        const f32* pl = tr.planes;
        LodPlanes P;
        for (int k = 0; k < 3; ++k) {
            const u32 at = k == 0 ? k0 : (k == 1 ? kx : ky);
            P.s[k] = pl[at]; P.t[k] = pl[at + 1];
            P.q[k] = proj ? pl[at + 2] : pl[3 + k];
        }
        P.mode = proj ? 0 : (d.layout.perspective ? 1 : 2);
        P.ox = tr.ox; P.oy = tr.oy;
        if (hasAvx2) QuadLodAvx2(P, S, img, b, b.segStart[sg], b.segStart[sg + 1], lod);
        else
            for (int i = b.segStart[sg]; i < b.segStart[sg + 1]; ++i) lod[i] = QuadLod(P, S, img, b.x[i], b.y[i]);
    }
    const bool pow2 = (img.level[0].w & (img.level[0].w - 1)) == 0 && (img.level[0].h & (img.level[0].h - 1)) == 0;
    const bool vec = hasAvx2 && (pow2 || (S.wrapS == GX_CLAMP && S.wrapT == GX_CLAMP)) && S.wrapS <= GX_MIRROR &&
                     S.wrapT <= GX_MIRROR;
    int i = 0;
    if (vec) {
        const bool mipLin = S.mip && (S.minFilter == GX_NEAR_MIP_LIN || S.minFilter == GX_LIN_MIP_LIN);
        const SampleLodFn fn = !S.mip ? PickSampleLod<0>(S.wrapS, S.wrapT)
                                      : (mipLin ? PickSampleLod<2>(S.wrapS, S.wrapT) : PickSampleLod<1>(S.wrapS, S.wrapT));
        i = fn(S, img, b, lod, outR, outG, outB, outA);
    }
    for (; i < b.n; ++i) {
        const u32 c = SampleAtLod(S, img, b.s[i], b.t[i], lod[i]);
        Put(c, i, outR, outG, outB, outA);
    }
}

} // namespace gx

void GXHostSetSamplerShortcuts(bool on)
{
    gx::FlushRaster();
    gx::samplerShortcuts = on;
}
