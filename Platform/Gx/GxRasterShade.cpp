// GxRasterShade.cpp: shading a batch: interpolation of 1/w and the colour channels, the
// combiner stages over the whole batch, then the alpha test, late depth, blending and the
// write to the frame buffer.
#include "GxRasterInternal.h"
#include <cstring>
#include <immintrin.h>

namespace gx {

static s32 constTable[2048][kBatch];
static const s32* ConstArr(int v)
{
    v = v < -1024 ? -1024 : (v > 1023 ? 1023 : v);
    return constTable[v + 1024];
}
void InitConstTable()
{
    static bool done = false;
    if (done) return;
    for (int v = 0; v < 2048; ++v)
        for (int i = 0; i < kBatch; ++i) constTable[v][i] = v - 1024;
    done = true;
}

// One combiner operation over the batch: out = clamp(((d << 8) +- lerp(a, b, c) + bias) * scale).
POMMET_TARGET_CLONES
static void TevOp(int n, const s32* a, const s32* b, const s32* c, const s32* d, s32* out,
                  u32 op, u32 bias, u32 scale, u32 clamp)
{
    const s32 bv = bias == GX_TB_ADDHALF ? (128 << 8) : (bias == GX_TB_SUBHALF ? -(128 << 8) : 0);
    const s32 lo = clamp ? 0 : -1024, hi = clamp ? 255 : 1023;
    const int sh = scale == GX_CS_SCALE_2 ? 1 : (scale == GX_CS_SCALE_4 ? 2 : 0);
    const bool half = scale == GX_CS_DIVIDE_2;
    const bool sub = op == GX_TEV_SUB;
    for (int i = 0; i < n; ++i) {
        const s32 A = a[i] & 255, B = b[i] & 255, C0 = c[i] & 255;
        const s32 C = C0 + (C0 >> 7);
        const s32 L = A * (256 - C) + B * C;
        s32 S = (d[i] << 8) + (sub ? -L : L) + bv;
        S = half ? (S >> 1) : (S << sh);
        s32 r = (S + 128) >> 8;
        out[i] = r < lo ? lo : (r > hi ? hi : r);
    }
}

// The same operation in AVX2, eight pixels a step, each step reading its inputs before it
// writes (so out may be one of them). The lerp's form: kPlain with a, b and c all zero (only
// d counts), kAddA with c zero (the lerp is a << 8), kMulB with a zero (b times c), kLerp any.
// The full lerp is one pair multiply-add: a and b in 16-bit halves against 256 - c and c.
enum : int { kPlain, kLerp, kAddA, kMulB };
template <int Form, bool Sub, bool Half>
__attribute__((target("avx2"))) static void TevOpAvx2(int n, const s32* a, const s32* b, const s32* c, const s32* d,
                                                      s32* out, s32 bias, int shift, s32 lo, s32 hi)
{
    const __m256i m255 = _mm256_set1_epi32(255), k256 = _mm256_set1_epi32(256), k128 = _mm256_set1_epi32(128);
    const __m256i bv = _mm256_set1_epi32(bias), vlo = _mm256_set1_epi32(lo), vhi = _mm256_set1_epi32(hi);
    const __m128i sh = _mm_cvtsi32_si128(shift);
    for (int i = 0; i < n; i += 8) {
        __m256i S = _mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), 8);
        if (Form != kPlain) {
            __m256i L;
            if (Form == kAddA) {
                L = _mm256_slli_epi32(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), m255), 8);
            } else {
                const __m256i B = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), m255);
                const __m256i C0 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i)), m255);
                const __m256i C = _mm256_add_epi32(C0, _mm256_srli_epi32(C0, 7));
                if (Form == kMulB) {
                    L = _mm256_madd_epi16(B, C);
                } else {
                    const __m256i A = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), m255);
                    L = _mm256_madd_epi16(_mm256_or_si256(A, _mm256_slli_epi32(B, 16)),
                                          _mm256_or_si256(_mm256_sub_epi32(k256, C), _mm256_slli_epi32(C, 16)));
                }
            }
            S = Sub ? _mm256_sub_epi32(S, L) : _mm256_add_epi32(S, L);
        }
        S = _mm256_add_epi32(S, bv);
        S = Half ? _mm256_srai_epi32(S, 1) : _mm256_sll_epi32(S, sh);
        const __m256i r = _mm256_srai_epi32(_mm256_add_epi32(S, k128), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_min_epi32(_mm256_max_epi32(r, vlo), vhi));
    }
}

// One combiner operation's settings, decoded once per stage and batch, and its run on the
// processor at hand (zero points at the table of zeros).
struct TevKernel {
    using Fn = void (*)(int, const s32*, const s32*, const s32*, const s32*, s32*, s32, int, s32, s32);
    Fn fn[4];                // AVX2 forms, by kPlain .. kMulB
    u32 op, bias, scale, clamp;
    s32 bv, lo, hi;
    int sh;

    TevKernel(u32 op_, u32 bias_, u32 scale_, u32 clamp_) : op(op_), bias(bias_), scale(scale_), clamp(clamp_)
    {
        bv = bias == GX_TB_ADDHALF ? (128 << 8) : (bias == GX_TB_SUBHALF ? -(128 << 8) : 0);
        lo = clamp ? 0 : -1024;
        hi = clamp ? 255 : 1023;
        sh = scale == GX_CS_SCALE_2 ? 1 : (scale == GX_CS_SCALE_4 ? 2 : 0);
#define GX_TEV_FORMS(F) {TevOpAvx2<F, false, false>, TevOpAvx2<F, false, true>, TevOpAvx2<F, true, false>, TevOpAvx2<F, true, true>}
        static const Fn fns[4][4] = {GX_TEV_FORMS(kPlain), GX_TEV_FORMS(kLerp), GX_TEV_FORMS(kAddA), GX_TEV_FORMS(kMulB)};
#undef GX_TEV_FORMS
        const int k = (op == GX_TEV_SUB ? 2 : 0) + (scale == GX_CS_DIVIDE_2 ? 1 : 0);
        for (int f = 0; f < 4; ++f) fn[f] = fns[f][k];
    }

    // Zero arguments point at the table of zeros: they choose the form.
    void Run(int n, const s32* a, const s32* b, const s32* c, const s32* d, s32* out, const s32* zero) const
    {
        if (!hasAvx2) { TevOp(n, a, b, c, d, out, op, bias, scale, clamp); return; }
        const int form = c == zero ? (a == zero ? kPlain : kAddA) : (a == zero ? (b == zero ? kPlain : kMulB) : kLerp);
        fn[form](n, a, b, c, d, out, bv, sh, lo, hi);
    }
};

// Compare operations: out = d + (a OP b ? c : 0), on the packed channels the op names.
static void TevCompare(int n, const s32* const* a, const s32* const* b, const s32* const* c, const s32* const* d,
                       s32* const* out, int comps, u32 op, bool alpha)
{
    const bool eq = op & 1;
    const u32 kind = (op - 8) >> 1;     // 0 R8, 1 GR16, 2 BGR24, 3 per channel
    for (int i = 0; i < n; ++i) {
        auto packed = [&](const s32* const* p) -> u32 {
            if (alpha) return u32(p[0][i] & 255);
            const u32 r = p[0][i] & 255, gg = p[1][i] & 255, bb = p[2][i] & 255;
            return kind == 0 ? r : (kind == 1 ? (gg << 8 | r) : (bb << 16 | gg << 8 | r));
        };
        for (int k = 0; k < comps; ++k) {
            bool pass;
            if (kind == 3 || alpha) {
                const s32 x = a[k][i] & 255, y = b[k][i] & 255;
                pass = eq ? x == y : x > y;
            } else {
                const u32 x = packed(a), y = packed(b);
                pass = eq ? x == y : x > y;
            }
            s32 r = d[k][i] + (pass ? (c[k][i] & 255) : 0);
            out[k][i] = r < 0 ? 0 : (r > 255 ? 255 : r);
        }
    }
}


static inline u32 Div255(u32 x) { x += 128; return (x + (x >> 8)) >> 8; }

static inline u32 Factor(u32 f, bool isSrc, const u32* s, const u32* dd, int k)
{
    switch (f) {
    case GX_BL_ZERO: return 0;
    case GX_BL_ONE: return 255;
    case GX_BL_SRCCLR: return isSrc ? dd[k] : s[k];
    case GX_BL_INVSRCCLR: return 255 - (isSrc ? dd[k] : s[k]);
    case GX_BL_SRCALPHA: return s[3];
    case GX_BL_INVSRCALPHA: return 255 - s[3];
    case GX_BL_DSTALPHA: return dd[3];
    default: return 255 - dd[3];
    }
}

static inline u32 LogicOp(u32 op, u32 s, u32 d)
{
    switch (op) {
    case GX_LO_CLEAR: return 0;
    case GX_LO_AND: return s & d;
    case GX_LO_REVAND: return s & ~d;
    case GX_LO_COPY: return s;
    case GX_LO_INVAND: return ~s & d;
    case GX_LO_NOOP: return d;
    case GX_LO_XOR: return s ^ d;
    case GX_LO_OR: return s | d;
    case GX_LO_NOR: return ~(s | d);
    case GX_LO_EQUIV: return ~(s ^ d);
    case GX_LO_INV: return ~d;
    case GX_LO_REVOR: return s | ~d;
    case GX_LO_INVCOPY: return ~s;
    case GX_LO_INVOR: return ~s | d;
    case GX_LO_NAND: return ~(s & d);
    default: return 0xFFFFFFFFu;
    }
}

// The vector loop of one segment with NV varying components: their planes stay in registers
// (a loop over a count known only at run time keeps them in memory and reloads them each step).
// Without Keep the offsets and 1/w are not stored: only texture coordinates read them.
template <bool Persp, bool Keep, int NV>
__attribute__((target("avx2"), always_inline)) static inline void InterpolateRows(Batch& b, int i0, int i1, __m256 ox, __m256 oy,
                                                                               __m256 w0, __m256 w1, __m256 w2, const __m256* p0,
                                                                               const __m256* p1, const __m256* p2, s32* const* out)
{
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    __m256 q0[NV > 0 ? NV : 1], q1[NV > 0 ? NV : 1], q2[NV > 0 ? NV : 1];
    s32* o[NV > 0 ? NV : 1];   // local copies: the stores cannot change them, no reload per step
    for (int j = 0; j < NV; ++j) { q0[j] = p0[j]; q1[j] = p1[j]; q2[j] = p2[j]; o[j] = out[j]; }
    for (int i = i0; i < i1; i += 8) {
        const __m256 xi = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.x + i))));
        const __m256 yi = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.y + i))));
        const __m256 fx = _mm256_sub_ps(_mm256_add_ps(xi, half), ox), fy = _mm256_sub_ps(_mm256_add_ps(yi, half), oy);
        const __m256 w = Persp
            ? _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(_mm256_add_ps(w0, _mm256_mul_ps(w1, fx)), _mm256_mul_ps(w2, fy)))
            : _mm256_set1_ps(1.0f);
        if (Keep) {
            _mm256_storeu_ps(b.fx + i, fx);
            _mm256_storeu_ps(b.fy + i, fy);
            _mm256_storeu_ps(b.w + i, w);
        }
        for (int j = 0; j < NV; ++j) {
            __m256 v = _mm256_add_ps(_mm256_add_ps(q0[j], _mm256_mul_ps(q1[j], fx)), _mm256_mul_ps(q2[j], fy));
            v = Persp ? _mm256_add_ps(_mm256_mul_ps(v, w), half) : _mm256_add_ps(v, half);   // v * 1 is v
            // v > 0 ? (v < 255 ? v : 255) : 0, NaN to 0
            v = _mm256_min_ps(_mm256_max_ps(v, zero), top);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o[j] + i), _mm256_cvttps_epi32(v));
        }
    }
}

template <bool Persp, bool Keep>
__attribute__((target("avx2"))) static void InterpolateRowsAny(int nv, Batch& b, int i0, int i1, __m256 ox, __m256 oy, __m256 w0,
                                                               __m256 w1, __m256 w2, const __m256* p0, const __m256* p1,
                                                               const __m256* p2, s32* const* out)
{
    switch (nv) {
    case 0: InterpolateRows<Persp, Keep, 0>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 1: InterpolateRows<Persp, Keep, 1>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 2: InterpolateRows<Persp, Keep, 2>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 3: InterpolateRows<Persp, Keep, 3>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 4: InterpolateRows<Persp, Keep, 4>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 5: InterpolateRows<Persp, Keep, 5>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 6: InterpolateRows<Persp, Keep, 6>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    case 7: InterpolateRows<Persp, Keep, 7>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    default: InterpolateRows<Persp, Keep, 8>(b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out); break;
    }
}

// Per segment [i0, i1): pixel offsets from the plane origin, 1/w and the colour components
// shading reads, in whole vectors of eight (the batch's arrays have a spare vector); the same
// steps per pixel as the plain loops in ShadeBatch.
__attribute__((target("avx2"))) static void InterpolateAvx2(const DrawState& d, Batch& b, u32 nS)
{
    int comp[8], nComp = 0, vary[8];
    for (u32 c = 0; c < 2; ++c)
        if (d.chansUsed & (1u << c))
            for (u32 k = 0; k < 4; ++k)
                if (d.rasComps[c] & (1u << k)) comp[nComp++] = int(4 * c + k);
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    const bool keep = d.numTex != 0;
    for (int sg = 0; sg < b.nseg; ++sg) {
        const Tri& tr = *b.segTri[sg];
        const f32* pl = tr.planes;
        const int i0 = b.segStart[sg], i1 = b.segStart[sg + 1];
        const __m256 ox = _mm256_set1_ps(tr.ox), oy = _mm256_set1_ps(tr.oy);
        const __m256 w0 = _mm256_set1_ps(pl[3]), w1 = _mm256_set1_ps(pl[4]), w2 = _mm256_set1_ps(pl[5]);
        __m256 p0[8], p1[8], p2[8];
        int nVary = 0;
        for (int j = 0; j < nComp; ++j) {
            const f32 a0 = pl[6 + comp[j]], a1 = pl[6 + nS + comp[j]], a2 = pl[6 + 2 * nS + comp[j]];
            if (!d.layout.perspective && a1 == 0.0f && a2 == 0.0f) {
                // flat without perspective: (a0 + 0 * fx + 0 * fy) * 1 + 0.5 at every pixel
                const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_set1_ps(a0), half), zero), top);
                const __m256i c = _mm256_cvttps_epi32(v);
                s32* out = b.ras[comp[j] >> 2][comp[j] & 3];
                for (int i = i0; i < i1; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), c);
                continue;
            }
            vary[nVary] = comp[j];
            p0[nVary] = _mm256_set1_ps(a0);
            p1[nVary] = _mm256_set1_ps(a1);
            p2[nVary] = _mm256_set1_ps(a2);
            ++nVary;
        }
        s32* out[8];
        for (int j = 0; j < nVary; ++j) out[j] = b.ras[vary[j] >> 2][vary[j] & 3];
        auto rows = d.layout.perspective ? (keep ? InterpolateRowsAny<true, true> : InterpolateRowsAny<true, false>)
                                         : (keep ? InterpolateRowsAny<false, true> : InterpolateRowsAny<false, false>);
        rows(nVary, b, i0, i1, ox, oy, w0, w1, w2, p0, p1, p2, out);
    }
}

// The same per segment on any processor.
static void InterpolatePlain(const DrawState& d, Batch& b, u32 nS)
{
    for (int sg = 0; sg < b.nseg; ++sg) {
        const Tri& tr = *b.segTri[sg];
        const f32* pl = tr.planes;
        // Segments are short: each loop runs to a multiple of eight (no scalar tail). What it
        // writes past the segment the next segment writes again; past the batch, nothing reads.
        const int i0 = b.segStart[sg], i1 = SegmentEnd(i0, b.segStart[sg + 1]);
        const f32 ox = tr.ox, oy = tr.oy;
        for (int i = i0; i < i1; ++i) {
            b.fx[i] = f32(b.x[i]) + 0.5f - ox;
            b.fy[i] = f32(b.y[i]) + 0.5f - oy;
        }
        // 1/w for perspective-correct attributes
        if (d.layout.perspective) {
            const f32 w0 = pl[3], w1 = pl[4], w2 = pl[5];
            for (int i = i0; i < i1; ++i) b.w[i] = 1.0f / (w0 + w1 * b.fx[i] + w2 * b.fy[i]);
        } else {
            for (int i = i0; i < i1; ++i) b.w[i] = 1.0f;
        }
        // colour channels
        for (u32 c = 0; c < 2; ++c) {
            if (!(d.chansUsed & (1u << c))) continue;
            for (int k = 0; k < 4; ++k) {
                if (!(d.rasComps[c] & (1u << k))) continue;
                const u32 a = 4 * c + k;
                const f32 p0 = pl[6 + a], p1 = pl[6 + nS + a], p2 = pl[6 + 2 * nS + a];
                s32* out = b.ras[c][k];
                for (int i = i0; i < i1; ++i) {
                    f32 v = (p0 + p1 * b.fx[i] + p2 * b.fy[i]) * b.w[i] + 0.5f;
                    v = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
                    out[i] = s32(v);
                }
            }
        }
    }
}

__attribute__((target("avx2"))) static inline __m256i Clamp8X8(const s32* p, __m256i zero, __m256i m255)
{
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), zero), m255);
}

// The write of a batch that needs no test, blend or mask after the combiner (fastWrite), eight
// pixels a step: packed and alpha-tested as vectors (the test's answers for the 256 alphas as
// a 256-bit table: word alpha / 32, bit alpha % 32); eight neighbours in one row (the common
// case: spans go to the batch in order) are one store, any others one by one in order,
// stepping over the lanes that pass. `pixels(i, alpha, px)` gives the eight pixels from i:
// alpha in 0 .. 255 and the packed colour.
template <class Pixels>
__attribute__((target("avx2"))) static inline void WriteFastAvx2(const DrawState& d, Batch& b, const Pixels& pixels)
{
    const int n = b.n;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i stride = _mm256_set1_epi32(kEfbStride), m31 = _mm256_set1_epi32(31), one = _mm256_set1_epi32(1);
    alignas(32) u32 passWords[8];
    for (int k = 0; k < 8; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.alphaPass + 32 * k));
        passWords[k] = ~u32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)));
    }
    const __m256i passTable = _mm256_load_si256(reinterpret_cast<const __m256i*>(passWords));
    const bool trivial = d.alphaTrivial;
    alignas(32) u32 packed[8];
    alignas(32) s32 at[8];
    for (int i = 0; i < n; i += 8) {
        __m256i alpha, px;
        pixels(i, alpha, px);
        const __m256i xs = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.x + i)));
        const __m256i ys = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.y + i)));
        const __m256i where = _mm256_add_epi32(_mm256_mullo_epi32(ys, stride), xs);
        const int cnt = n - i < 8 ? n - i : 8;
        const u32 live = (1u << cnt) - 1;
        u32 pass = live;
        if (!trivial) {
            const __m256i word = _mm256_permutevar8x32_epi32(passTable, _mm256_srli_epi32(alpha, 5));
            const __m256i ok = _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(alpha, m31)), one);
            pass &= u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(ok, one))));
        }
        const s32 a0 = _mm256_cvtsi256_si32(where);
        const bool row = cnt == 8 &&
                         _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(where, _mm256_add_epi32(_mm256_set1_epi32(a0), lane)))) == 0xFF;
        if (row) {
            __m256i* dst = reinterpret_cast<__m256i*>(efbColor + a0);
            if (pass == 0xFF) {
                _mm256_storeu_si256(dst, px);
                continue;
            }
            if (pass) {
                const __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(s32(pass)), bit), bit);
                _mm256_storeu_si256(dst, _mm256_blendv_epi8(_mm256_loadu_si256(dst), px, keep));
            }
            if (b.failRows) b.failRows[b.y[i] - b.failY0] |= u64(~pass & 0xFFu) << (b.x[i] - b.failX0);
            continue;
        }
        // the lanes in order, stepping over the set bits (no branch per lane)
        _mm256_store_si256(reinterpret_cast<__m256i*>(packed), px);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), where);
        if (!(live & ~pass)) {
            for (u32 m = pass; m; m &= m - 1) efbColor[at[__builtin_ctz(m)]] = packed[__builtin_ctz(m)];
            continue;
        }
        for (int k = 0; k < cnt; ++k) {
            if ((pass >> k) & 1) efbColor[at[k]] = packed[k];
            else if (b.failRows) b.failRows[b.y[i + k] - b.failY0] |= 1ull << (b.x[i + k] - b.failX0);
        }
    }
}

__attribute__((target("avx2"))) static inline __m256i Pack8X8(__m256i a, __m256i r, __m256i g, __m256i bl)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(g, 8), bl));
}

// The general steps' output registers, clamped to bytes and packed.
struct RegisterPixels {
    const s32* c[3];
    const s32* a;
    __attribute__((target("avx2"))) void operator()(int i, __m256i& alpha, __m256i& px) const
    {
        const __m256i zero = _mm256_setzero_si256(), m255 = _mm256_set1_epi32(255);
        alpha = Clamp8X8(a + i, zero, m255);
        px = Pack8X8(alpha, Clamp8X8(c[0] + i, zero, m255), Clamp8X8(c[1] + i, zero, m255), Clamp8X8(c[2] + i, zero, m255));
    }
};

// One pixel of the general write: alpha test, late depth, blend, masks; src in 0 .. 255.
static inline void WritePixel(const DrawState& d, Batch& b, int i, const u32* src)
{
    if (!d.alphaPass[src[3]]) return;
    const size_t at = size_t(b.y[i]) * kEfbStride + b.x[i];
    if (!d.zEarly && d.zEnable) {
        if (!Compare(d.zFunc, b.z[i], efbDepth[at])) return;
        if (d.zUpdate) efbDepth[at] = b.z[i];
    }
    const bool rgba6 = d.rgba6;
    const u32 old = efbColor[at];
    const u32 dst[4] = {(old >> 16) & 255, (old >> 8) & 255, old & 255, rgba6 ? (old >> 24) : 255u};
    u32 res[4];
    switch (d.blendType) {
    case GX_BM_BLEND:
        for (int k = 0; k < 4; ++k) {
            const u32 v = Div255(src[k] * Factor(d.blendSrc, true, src, dst, k) + dst[k] * Factor(d.blendDst, false, src, dst, k) * 1u);
            res[k] = v > 255 ? 255 : v;
        }
        break;
    case GX_BM_SUBTRACT:
        for (int k = 0; k < 4; ++k) res[k] = dst[k] > src[k] ? dst[k] - src[k] : 0;
        break;
    case GX_BM_LOGIC:
        for (int k = 0; k < 4; ++k) res[k] = LogicOp(d.logicOp, src[k], dst[k]) & 255;
        break;
    default:
        for (int k = 0; k < 4; ++k) res[k] = src[k];
        break;
    }
    if (d.dstAlphaEnable) res[3] = d.dstAlpha;
    if (rgba6)
        for (int k = 0; k < 4; ++k) res[k] = ((res[k] >> 2) << 2) | (res[k] >> 6);
    u32 outv = old;
    if (d.colorUpdate) outv = (outv & 0xFF000000u) | (res[0] << 16) | (res[1] << 8) | res[2];
    if (d.alphaUpdate) outv = (outv & 0x00FFFFFFu) | (res[3] << 24);
    efbColor[at] = outv;
}

// A blend factor for eight pixels' component k (3: alpha), as Factor picks it.
__attribute__((target("avx2"))) static inline __m256i FactorX8(u32 f, bool isSrc, const __m256i* s, const __m256i* dd, int k)
{
    const __m256i m255 = _mm256_set1_epi32(255);
    switch (f) {
    case GX_BL_ZERO: return _mm256_setzero_si256();
    case GX_BL_ONE: return m255;
    case GX_BL_SRCCLR: return isSrc ? dd[k] : s[k];
    case GX_BL_INVSRCCLR: return _mm256_sub_epi32(m255, isSrc ? dd[k] : s[k]);
    case GX_BL_SRCALPHA: return s[3];
    case GX_BL_INVSRCALPHA: return _mm256_sub_epi32(m255, s[3]);
    case GX_BL_DSTALPHA: return dd[3];
    default: return _mm256_sub_epi32(m255, dd[3]);
    }
}

// The depth compare for eight pixels (24-bit values: signed compares serve), all ones where
// it passes.
__attribute__((target("avx2"))) static inline __m256i CompareX8(u32 func, __m256i a, __m256i b)
{
    const __m256i ones = _mm256_set1_epi32(-1);
    switch (func) {
    case GX_NEVER: return _mm256_setzero_si256();
    case GX_LESS: return _mm256_cmpgt_epi32(b, a);
    case GX_EQUAL: return _mm256_cmpeq_epi32(a, b);
    case GX_LEQUAL: return _mm256_xor_si256(_mm256_cmpgt_epi32(a, b), ones);
    case GX_GREATER: return _mm256_cmpgt_epi32(a, b);
    case GX_NEQUAL: return _mm256_xor_si256(_mm256_cmpeq_epi32(a, b), ones);
    case GX_GEQUAL: return _mm256_xor_si256(_mm256_cmpgt_epi32(b, a), ones);
    default: return ones;
    }
}

// The general write without a logic op, eight pixels a step with the same integer steps as
// WritePixel, a late depth test included. Eight neighbours in one row are one read and one
// store of the frame buffer (and of the depth); others whose places rise from lane to lane
// are gathered and stored lane by lane; any others (pixels of a batch may land on the same
// place, and a blend reads what the one before wrote) go one by one through WritePixel, as
// do all but rows under a late depth test.
template <class Pixels>
__attribute__((target("avx2"))) static inline void WriteBlendAvx2(const DrawState& d, Batch& b, const Pixels& pixels)
{
    const int n = b.n;
    const __m256i zero = _mm256_setzero_si256(), m255 = _mm256_set1_epi32(255), k128 = _mm256_set1_epi32(128);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i stride = _mm256_set1_epi32(kEfbStride), m31 = _mm256_set1_epi32(31), one = _mm256_set1_epi32(1);
    alignas(32) u32 passWords[8];
    for (int k = 0; k < 8; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.alphaPass + 32 * k));
        passWords[k] = ~u32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)));
    }
    const __m256i passTable = _mm256_load_si256(reinterpret_cast<const __m256i*>(passWords));
    // what of the old word each update leaves
    const u32 keepMask = (d.colorUpdate ? 0u : 0x00FFFFFFu) | (d.alphaUpdate ? 0u : 0xFF000000u);
    const __m256i keepOld = _mm256_set1_epi32(s32(keepMask));
    const bool rgba6 = d.rgba6, lateZ = !d.zEarly && d.zEnable;
    alignas(32) u32 packed[8];
    for (int i = 0; i < n; i += 8) {
        __m256i alpha, px;
        pixels(i, alpha, px);
        const __m256i xs = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.x + i)));
        const __m256i ys = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.y + i)));
        const __m256i where = _mm256_add_epi32(_mm256_mullo_epi32(ys, stride), xs);
        const int cnt = n - i < 8 ? n - i : 8;
        const __m256i word = _mm256_permutevar8x32_epi32(passTable, _mm256_srli_epi32(alpha, 5));
        const __m256i ok = _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(alpha, m31)), one);
        u32 pass = u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(ok, one)))) & ((1u << cnt) - 1);
        if (!pass) continue;
        const s32 a0 = _mm256_cvtsi256_si32(where);
        const bool row = cnt == 8 &&
                         _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(where, _mm256_add_epi32(_mm256_set1_epi32(a0), lane)))) == 0xFF;
        // places rising from lane to lane are all different: gathered and written lane by lane
        const __m256i next = _mm256_permutevar8x32_epi32(where, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
        const u32 rising = u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(next, where))));
        const u32 pairs = (1u << (cnt - 1)) - 1;
        if ((!row && (rising & pairs) != pairs) || (lateZ && !row)) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(packed), px);
            for (u32 m = pass; m; m &= m - 1) {
                const int k = __builtin_ctz(m);
                const u32 src[4] = {(packed[k] >> 16) & 255, (packed[k] >> 8) & 255, packed[k] & 255, packed[k] >> 24};
                WritePixel(d, b, i + k, src);
            }
            continue;
        }
        if (lateZ) {
            // the alpha test's survivors against the stored depth, then written where they pass
            __m256i* dp = reinterpret_cast<__m256i*>(efbDepth + a0);
            const __m256i old = _mm256_loadu_si256(dp), z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.z + i));
            pass &= u32(_mm256_movemask_ps(_mm256_castsi256_ps(CompareX8(d.zFunc, z, old))));
            if (!pass) continue;
            if (d.zUpdate) {
                const __m256i zkeep = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(s32(pass)), bit), bit);
                _mm256_storeu_si256(dp, _mm256_blendv_epi8(old, z, zkeep));
            }
        }
        __m256i* dst = reinterpret_cast<__m256i*>(efbColor + a0);
        const __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(s32(pass)), bit), bit);
        const __m256i old = row ? _mm256_loadu_si256(dst)
                                : _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(efbColor), where, keep, 4);
        __m256i res;
        if (d.blendType == GX_BM_BLEND) {
            __m256i sc[4], dc[4];
            for (int k = 0; k < 3; ++k) {
                sc[k] = _mm256_and_si256(_mm256_srli_epi32(px, 16 - 8 * k), m255);
                dc[k] = _mm256_and_si256(_mm256_srli_epi32(old, 16 - 8 * k), m255);
            }
            sc[3] = alpha;
            dc[3] = rgba6 ? _mm256_srli_epi32(old, 24) : m255;
            __m256i rc[4];
            for (int k = 0; k < 4; ++k) {
                const __m256i fs = FactorX8(d.blendSrc, true, sc, dc, k), fd = FactorX8(d.blendDst, false, sc, dc, k);
                // src * fs + dst * fd in one pair multiply-add, then Div255
                __m256i v = _mm256_madd_epi16(_mm256_or_si256(sc[k], _mm256_slli_epi32(dc[k], 16)),
                                              _mm256_or_si256(fs, _mm256_slli_epi32(fd, 16)));
                v = _mm256_add_epi32(v, k128);
                v = _mm256_srli_epi32(_mm256_add_epi32(v, _mm256_srli_epi32(v, 8)), 8);
                rc[k] = _mm256_min_epi32(v, m255);
            }
            res = Pack8X8(rc[3], rc[0], rc[1], rc[2]);
        } else if (d.blendType == GX_BM_SUBTRACT) {
            const __m256i oldA = rgba6 ? old : _mm256_or_si256(old, _mm256_set1_epi32(s32(0xFF000000u)));
            res = _mm256_subs_epu8(oldA, px);
        } else {
            res = px;
        }
        if (d.dstAlphaEnable)
            res = _mm256_or_si256(_mm256_and_si256(res, _mm256_set1_epi32(0x00FFFFFF)), _mm256_set1_epi32(s32(u32(d.dstAlpha) << 24)));
        if (rgba6) {
            // per byte: (v >> 2 << 2) | (v >> 6)
            const __m256i hi = _mm256_and_si256(res, _mm256_set1_epi8(s8(0xFC)));
            res = _mm256_or_si256(hi, _mm256_and_si256(_mm256_srli_epi32(res, 6), _mm256_set1_epi8(3)));
        }
        res = _mm256_or_si256(_mm256_and_si256(old, keepOld), _mm256_andnot_si256(keepOld, res));
        if (row) {
            _mm256_storeu_si256(dst, _mm256_blendv_epi8(old, res, keep));
            continue;
        }
        alignas(32) s32 at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(packed), res);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), where);
        for (u32 m = pass; m; m &= m - 1) efbColor[at[__builtin_ctz(m)]] = packed[__builtin_ctz(m)];
    }
}

// ---- fused combiner shapes ---------------------------------------------------------------------
// The stage settings of most models, each computed eight pixels at a time in registers with
// the same integer steps as TevOpAvx2 (all clamped, without bias, writing the previous
// register):
// - kLitTextured, kLitPlain: lit models. Stage 0 adds register colour 0 to a colour channel
//   (alpha: the channel's); stage 1 scales the texture times the previous colour and alpha
//   (Textured) or keeps the previous colour, its alpha times a constant (Plain).
// - kLitTexturedFog: kLitTextured, then a stage that blends register colour 1 into the
//   colour by a channel's alpha (previous alpha kept).
// - kModulate: one stage, the texture times a colour channel, scaled; the alpha a constant
//   or the texture's times the channel's, scaled.
// - kVertex: one stage, a colour channel, scaled.
// - kTwoLit...: models lit in two colour channels (the sample's figures): stage 0 as in the lit
//   models (one channel), then, with RasMul, the other channel's colour times the previous
//   (alpha: a constant times the previous), a stage scaling the previous colour (alpha: a
//   constant times the previous), with Textured the texture times the previous colour and
//   alpha, and last the fog stage of kLitTexturedFog.
enum : u8 {
    kShapeNone, kShapeLitTextured, kShapeLitPlain, kShapeLitTexturedFog, kShapeModulate, kShapeVertex,
    kShapeTwoLit, kShapeTwoLitRas, kShapeTwoLitTex, kShapeTwoLitRasTex
};

static u8 ModelShape(const DrawState& d)
{
    auto plainOps = [](const TevStage& s) {
        return s.cop == GX_TEV_ADD && s.aop == GX_TEV_ADD && s.cbias == GX_TB_ZERO && s.abias == GX_TB_ZERO && s.cclamp &&
               s.aclamp && s.cout == GX_TEVPREV && s.aout == GX_TEVPREV;
    };
    const TevStage& a = d.st[0];
    if (!plainOps(a) || d.numStages < 1 || d.numStages > 3) return kShapeNone;
    if (d.numStages == 1) {
        const bool zeroA = a.aa == GX_CA_ZERO && a.ab == GX_CA_ZERO && a.ac == GX_CA_ZERO;
        if (a.cscale == GX_CS_DIVIDE_2 || a.ascale == GX_CS_DIVIDE_2 || d.stageRas[0] < 0) return kShapeNone;
        if (a.ca == GX_CC_ZERO && a.cb == GX_CC_ZERO && a.cc == GX_CC_ZERO && a.cd == GX_CC_RASC && zeroA && a.ad == GX_CA_RASA)
            return kShapeVertex;
        const bool texRasA = a.aa == GX_CA_ZERO && a.ab == GX_CA_TEXA && a.ac == GX_CA_RASA && a.ad == GX_CA_ZERO;
        if (d.stageTex[0] >= 0 && a.ca == GX_CC_ZERO && a.cb == GX_CC_TEXC && a.cc == GX_CC_RASC && a.cd == GX_CC_ZERO &&
            ((zeroA && a.ad == GX_CA_KONST) || texRasA))
            return kShapeModulate;
        return kShapeNone;
    }
    const TevStage& t = d.st[1];
    if (d.stageRas[0] < 0 || !plainOps(t) || a.cscale != GX_CS_SCALE_1 || a.ascale != GX_CS_SCALE_1 ||
        t.ascale != GX_CS_SCALE_1 || (t.cscale != GX_CS_SCALE_1 && t.cscale != GX_CS_SCALE_2))
        return kShapeNone;
    if (a.ca != GX_CC_C0 || a.cb != GX_CC_ZERO || a.cc != GX_CC_ZERO || a.cd != GX_CC_RASC) return kShapeNone;
    if (a.aa != GX_CA_ZERO || a.ab != GX_CA_ZERO || a.ac != GX_CA_ZERO || a.ad != GX_CA_RASA) return kShapeNone;
    if (t.aa != GX_CA_ZERO || t.ac != GX_CA_APREV || t.ad != GX_CA_ZERO) return kShapeNone;
    const bool textured = t.ca == GX_CC_ZERO && t.cb == GX_CC_TEXC && t.cc == GX_CC_CPREV && t.cd == GX_CC_ZERO &&
                          t.ab == GX_CA_TEXA && d.stageTex[1] >= 0;
    if (d.numStages == 2) {
        if (textured) return kShapeLitTextured;
        if (t.ca == GX_CC_ZERO && t.cb == GX_CC_ZERO && t.cc == GX_CC_ZERO && t.cd == GX_CC_CPREV && t.ab == GX_CA_KONST)
            return kShapeLitPlain;
        return kShapeNone;
    }
    const TevStage& f = d.st[2];
    if (textured && plainOps(f) && d.stageRas[2] >= 0 && f.cscale == GX_CS_SCALE_1 && f.ascale == GX_CS_SCALE_1 &&
        f.ca == GX_CC_C1 && f.cb == GX_CC_CPREV && f.cc == GX_CC_RASA && f.cd == GX_CC_ZERO && f.aa == GX_CA_ZERO &&
        f.ab == GX_CA_ZERO && f.ac == GX_CA_ZERO && f.ad == GX_CA_APREV)
        return kShapeLitTexturedFog;
    return kShapeNone;
}

// kTwoLit...: see above.
static u8 TwoLitShape(const DrawState& d)
{
    if (d.numStages < 3 || d.numStages > 5) return kShapeNone;
    auto plain = [](const TevStage& s) {
        return s.cop == GX_TEV_ADD && s.aop == GX_TEV_ADD && s.cbias == GX_TB_ZERO && s.abias == GX_TB_ZERO && s.cclamp &&
               s.aclamp && s.cout == GX_TEVPREV && s.aout == GX_TEVPREV && s.ascale == GX_CS_SCALE_1;
    };
    auto colour = [](const TevStage& s, u8 a, u8 b, u8 c, u8 dd) { return s.ca == a && s.cb == b && s.cc == c && s.cd == dd; };
    auto alpha = [](const TevStage& s, u8 a, u8 b, u8 c, u8 dd) { return s.aa == a && s.ab == b && s.ac == c && s.ad == dd; };
    for (u32 k = 0; k < d.numStages; ++k)
        if (!plain(d.st[k]) || (d.st[k].cscale != GX_CS_SCALE_1 && d.st[k].cscale != GX_CS_SCALE_2)) return kShapeNone;
    const TevStage& first = d.st[0];
    if (d.stageRas[0] < 0 || first.cscale != GX_CS_SCALE_1 || !colour(first, GX_CC_C0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC) ||
        !alpha(first, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA))
        return kShapeNone;
    u32 s = 1;
    bool ras = false, tex = false;
    const TevStage* t = &d.st[s];
    if (d.stageRas[s] >= 0 && t->cscale == GX_CS_SCALE_1 && colour(*t, GX_CC_ZERO, GX_CC_RASC, GX_CC_CPREV, GX_CC_ZERO) &&
        alpha(*t, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO)) {
        ras = true;
        t = &d.st[++s];
    }
    if (!colour(*t, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV) || !alpha(*t, GX_CA_ZERO, GX_CA_KONST, GX_CA_APREV, GX_CA_ZERO))
        return kShapeNone;
    t = &d.st[++s];
    if (s + 1 < d.numStages && d.stageTex[s] >= 0 && t->cscale == GX_CS_SCALE_1 &&
        colour(*t, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV, GX_CC_ZERO) && alpha(*t, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO)) {
        tex = true;
        t = &d.st[++s];
    }
    if (s + 1 != d.numStages || d.stageRas[s] < 0 || t->cscale != GX_CS_SCALE_1 ||
        !colour(*t, GX_CC_C1, GX_CC_CPREV, GX_CC_RASA, GX_CC_ZERO) || !alpha(*t, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV))
        return kShapeNone;
    return ras ? (tex ? kShapeTwoLitRasTex : kShapeTwoLitRas) : (tex ? kShapeTwoLitTex : kShapeTwoLit);
}

u8 PixelShape(const DrawState& d)
{
    if (const u8 shape = ModelShape(d)) return shape;
    return TwoLitShape(d);
}

bool fusedShading = true;

// x (0 .. 255) times y (0 .. 255) over 256, y rounded as the combiner's weights are
__attribute__((target("avx2"))) static inline __m256i MulX8(__m256i x, __m256i y)
{
    const __m256i w = _mm256_add_epi32(y, _mm256_srli_epi32(y, 7));
    return _mm256_mullo_epi16(x, w);
}

// (S + 128) >> 8 clamped to a byte: a stage's rounding and clamp. Every S here is a sum of
// products of bytes and weights (never below 0), so only the upper clamp can act.
__attribute__((target("avx2"))) static inline __m256i Round8X8(__m256i S)
{
    return _mm256_min_epi32(_mm256_srli_epi32(_mm256_add_epi32(S, _mm256_set1_epi32(128)), 8), _mm256_set1_epi32(255));
}

__attribute__((target("avx2"))) static inline __m256i Load8(const s32* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <bool Textured, bool Fog>
struct LitPixels {
    const s32* ras[4];         // stage 0's channel components, swap applied
    const s32* fogA;           // the fog stage's channel alpha (Fog)
    const u32* tex;            // stage 1's packed texels (Textured)
    __m128i texSh[4];          // each component's place in them, swap applied
    s32 c0[3];                 // register colour 0 as stage 0 reads it (0 .. 255)
    s32 c1[3];                 // register colour 1 as the fog stage reads it (0 .. 255)
    s32 konstA;                // stage 1's constant alpha (kLitPlain)
    int shift;                 // stage 1's colour scale

    __attribute__((target("avx2"))) void operator()(int i, __m256i& alpha, __m256i& px) const
    {
        const __m256i m255 = _mm256_set1_epi32(255), k128 = _mm256_set1_epi32(128), zero = _mm256_setzero_si256();
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m256i tx = Textured ? Load8(reinterpret_cast<const s32*>(tex + i)) : zero;
        __m256i fw, fw1;
        if (Fog) {
            const __m256i f = Load8(fogA + i);
            fw = _mm256_add_epi32(f, _mm256_srli_epi32(f, 7));
            fw1 = _mm256_sub_epi32(_mm256_set1_epi32(256), fw);
        }
        __m256i c[3];
        for (int k = 0; k < 3; ++k) {
            // stage 0: (ras << 8) + (c0 << 8), rounded and clamped: ras + c0 (both 0 .. 255)
            const __m256i p = _mm256_min_epi32(_mm256_add_epi32(Load8(ras[k] + i), _mm256_set1_epi32(c0[k])), m255);
            if (Textured) {
                const __m256i t = _mm256_and_si256(_mm256_srl_epi32(tx, texSh[k]), m255);
                c[k] = Round8X8(_mm256_sll_epi32(MulX8(t, p), sh));
            } else {
                c[k] = _mm256_min_epi32(_mm256_sll_epi32(p, sh), m255);   // (p << 8 << sh) rounded is p << sh
            }
            if (Fog) {
                // c1 * (256 - f) + prev * f, both terms in one pair multiply-add
                const __m256i L = _mm256_madd_epi16(_mm256_or_si256(_mm256_set1_epi32(c1[k]), _mm256_slli_epi32(c[k], 16)),
                                                    _mm256_or_si256(fw1, _mm256_slli_epi32(fw, 16)));
                c[k] = Round8X8(L);
            }
        }
        const __m256i pa = Load8(ras[3] + i);
        const __m256i ta = Textured ? _mm256_and_si256(_mm256_srl_epi32(tx, texSh[3]), m255) : _mm256_set1_epi32(konstA);
        alpha = _mm256_min_epi32(_mm256_srai_epi32(_mm256_add_epi32(MulX8(ta, pa), k128), 8), m255);
        px = Pack8X8(alpha, c[0], c[1], c[2]);
    }
};

// kModulate: the texture times the channel, scaled; the alpha one value for the batch
// (KonstA) or the texture's times the channel's, scaled.
template <bool KonstA>
struct ModulatePixels {
    const s32* ras[4];
    const u32* tex;
    __m128i texSh[4];
    int shift, shiftA;
    s32 alpha;
    __attribute__((target("avx2"))) void operator()(int i, __m256i& a, __m256i& px) const
    {
        const __m256i m255 = _mm256_set1_epi32(255);
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m256i tx = Load8(reinterpret_cast<const s32*>(tex + i));
        __m256i c[3];
        for (int k = 0; k < 3; ++k) {
            const __m256i t = _mm256_and_si256(_mm256_srl_epi32(tx, texSh[k]), m255);
            c[k] = Round8X8(_mm256_sll_epi32(MulX8(t, Load8(ras[k] + i)), sh));
        }
        if (KonstA) {
            a = _mm256_set1_epi32(alpha);
        } else {
            const __m256i t = _mm256_and_si256(_mm256_srl_epi32(tx, texSh[3]), m255);
            a = Round8X8(_mm256_sll_epi32(MulX8(t, Load8(ras[3] + i)), _mm_cvtsi32_si128(shiftA)));
        }
        px = Pack8X8(a, c[0], c[1], c[2]);
    }
};

// kVertex: the channel's components (0 .. 255), scaled: (v << 8 << shift) rounded is v << shift.
struct VertexPixels {
    const s32* ras[4];
    int shift, shiftA;
    __attribute__((target("avx2"))) void operator()(int i, __m256i& a, __m256i& px) const
    {
        const __m256i m255 = _mm256_set1_epi32(255);
        const __m128i sh = _mm_cvtsi32_si128(shift);
        a = _mm256_min_epi32(_mm256_sll_epi32(Load8(ras[3] + i), _mm_cvtsi32_si128(shiftA)), m255);
        px = Pack8X8(a, _mm256_min_epi32(_mm256_sll_epi32(Load8(ras[0] + i), sh), m255),
                     _mm256_min_epi32(_mm256_sll_epi32(Load8(ras[1] + i), sh), m255),
                     _mm256_min_epi32(_mm256_sll_epi32(Load8(ras[2] + i), sh), m255));
    }
};

// kTwoLit...: every step as in LitPixels (a product of two bytes as MulX8 then Round8X8).
template <bool RasMul, bool Textured>
struct TwoLitPixels {
    const s32* ras[4];         // stage 0's channel components, swap applied
    const s32* rasM[3];        // the RasMul stage's channel colour
    const u32* tex;            // the Textured stage's packed texels
    __m128i texSh[4];          // each component's place in them, swap applied
    const s32* fogA;           // the fog stage's channel alpha
    s32 c0[3], c1[3];          // register colours 0 and 1 as the stages read them (0 .. 255)
    s32 konstM, konstS;        // the constant alphas of the RasMul stage and the scaling stage
    int shift;                 // the scaling stage's colour scale

    __attribute__((target("avx2"))) void operator()(int i, __m256i& alpha, __m256i& px) const
    {
        const __m256i m255 = _mm256_set1_epi32(255);
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m256i f = Load8(fogA + i);
        const __m256i fw = _mm256_add_epi32(f, _mm256_srli_epi32(f, 7));
        const __m256i fw1 = _mm256_sub_epi32(_mm256_set1_epi32(256), fw);
        const __m256i tx = Textured ? Load8(reinterpret_cast<const s32*>(tex + i)) : _mm256_setzero_si256();
        __m256i c[3];
        for (int k = 0; k < 3; ++k) {
            __m256i p = _mm256_min_epi32(_mm256_add_epi32(Load8(ras[k] + i), _mm256_set1_epi32(c0[k])), m255);
            if (RasMul) p = Round8X8(MulX8(Load8(rasM[k] + i), p));
            p = _mm256_min_epi32(_mm256_sll_epi32(p, sh), m255);
            if (Textured) p = Round8X8(MulX8(_mm256_and_si256(_mm256_srl_epi32(tx, texSh[k]), m255), p));
            const __m256i L = _mm256_madd_epi16(_mm256_or_si256(_mm256_set1_epi32(c1[k]), _mm256_slli_epi32(p, 16)),
                                                _mm256_or_si256(fw1, _mm256_slli_epi32(fw, 16)));
            c[k] = Round8X8(L);
        }
        __m256i a = Load8(ras[3] + i);
        if (RasMul) a = Round8X8(MulX8(_mm256_set1_epi32(konstM), a));
        a = Round8X8(MulX8(_mm256_set1_epi32(konstS), a));
        if (Textured) a = Round8X8(MulX8(_mm256_and_si256(_mm256_srl_epi32(tx, texSh[3]), m255), a));
        alpha = a;
        px = Pack8X8(a, c[0], c[1], c[2]);
    }
};

// The fused shapes' write: the plain one, or the general one.
template <class Pixels>
__attribute__((target("avx2"))) static void WriteFusedAvx2(const DrawState& d, Batch& b, const Pixels& p)
{
    if (d.fastWrite) WriteFastAvx2(d, b, p);
    else WriteBlendAvx2(d, b, p);
}

// The stage whose texture a shape unpacks itself, or -1.
static int ShapeTexStage(u8 shape)
{
    switch (shape) {
    case kShapeLitTextured: case kShapeLitTexturedFog: return 1;
    case kShapeModulate: return 0;
    case kShapeTwoLitTex: return 2;
    case kShapeTwoLitRasTex: return 3;
    default: return -1;
    }
}

__attribute__((target("avx2"))) static void ShadeFusedAvx2(const DrawState& d, Batch& b)
{
    const int ts = ShapeTexStage(d.shape);
    const u32* tex = ts >= 0 ? reinterpret_cast<const u32*>(b.tex[d.stageTex[ts]][0]) : nullptr;
    auto stageShift = [](u32 scale) { return scale == GX_CS_SCALE_2 ? 1 : (scale == GX_CS_SCALE_4 ? 2 : 0); };
    if (d.shape >= kShapeTwoLit) {
        auto twoLit = [&](auto& p) {
            u32 s = 1;
            for (int k = 0; k < 4; ++k) p.ras[k] = b.ras[d.stageRas[0]][d.rasSwz[0][k]];
            for (int k = 0; k < 3; ++k) p.c0[k] = ConstArr(d.reg[1][k])[0] & 255;
            for (int k = 0; k < 3; ++k) p.c1[k] = ConstArr(d.reg[2][k])[0] & 255;
            p.konstM = 0;
            if (d.shape == kShapeTwoLitRas || d.shape == kShapeTwoLitRasTex) {
                for (int k = 0; k < 3; ++k) p.rasM[k] = b.ras[d.stageRas[s]][d.rasSwz[s][k]];
                p.konstM = ConstArr(d.konstA[s])[0] & 255;
                ++s;
            }
            p.konstS = ConstArr(d.konstA[s])[0] & 255;
            p.shift = stageShift(d.st[s].cscale);
            ++s;
            if (d.shape == kShapeTwoLitTex || d.shape == kShapeTwoLitRasTex) {
                p.tex = tex;
                for (int k = 0; k < 4; ++k) p.texSh[k] = _mm_cvtsi32_si128(8 * d.texSwz[s][k]);
                ++s;
            }
            p.fogA = b.ras[d.stageRas[s]][d.rasSwz[s][3]];
            WriteFusedAvx2(d, b, p);
        };
        if (d.shape == kShapeTwoLit) { TwoLitPixels<false, false> p; twoLit(p); }
        else if (d.shape == kShapeTwoLitRas) { TwoLitPixels<true, false> p; twoLit(p); }
        else if (d.shape == kShapeTwoLitTex) { TwoLitPixels<false, true> p; twoLit(p); }
        else { TwoLitPixels<true, true> p; twoLit(p); }
        return;
    }
    if (d.shape == kShapeVertex) {
        VertexPixels p;
        for (int k = 0; k < 4; ++k) p.ras[k] = b.ras[d.stageRas[0]][d.rasSwz[0][k]];
        p.shift = stageShift(d.st[0].cscale);
        p.shiftA = stageShift(d.st[0].ascale);
        WriteFusedAvx2(d, b, p);
        return;
    }
    if (d.shape == kShapeModulate) {
        auto modulate = [&](auto& p) {
            p.tex = tex;
            for (int k = 0; k < 4; ++k) {
                p.ras[k] = b.ras[d.stageRas[0]][d.rasSwz[0][k]];
                p.texSh[k] = _mm_cvtsi32_si128(8 * d.texSwz[0][k]);
            }
            p.shift = stageShift(d.st[0].cscale);
            p.shiftA = stageShift(d.st[0].ascale);
            // the constant alpha through the stage: (k << 8) scaled, rounded, clamped
            const s32 S = (ConstArr(d.konstA[0])[0] * 256) << p.shiftA;
            const s32 r = (S + 128) >> 8;
            p.alpha = r < 0 ? 0 : (r > 255 ? 255 : r);
            WriteFusedAvx2(d, b, p);
        };
        if (d.st[0].ad == GX_CA_KONST) { ModulatePixels<true> p; modulate(p); }
        else { ModulatePixels<false> p; modulate(p); }
        return;
    }
    auto lit = [&](auto& p) {
        p.tex = tex;
        for (int k = 0; k < 4; ++k) {
            p.ras[k] = b.ras[d.stageRas[0]][d.rasSwz[0][k]];
            p.texSh[k] = _mm_cvtsi32_si128(8 * d.texSwz[1][k]);
        }
        for (int k = 0; k < 3; ++k) p.c0[k] = ConstArr(d.reg[1][k])[0] & 255;
        for (int k = 0; k < 3; ++k) p.c1[k] = ConstArr(d.reg[2][k])[0] & 255;
        p.fogA = d.numStages > 2 ? b.ras[d.stageRas[2]][d.rasSwz[2][3]] : nullptr;
        p.konstA = ConstArr(d.konstA[1])[0] & 255;
        p.shift = stageShift(d.st[1].cscale);
        WriteFusedAvx2(d, b, p);
    };
    if (d.shape == kShapeLitTextured) { LitPixels<true, false> p; lit(p); }
    else if (d.shape == kShapeLitTexturedFog) { LitPixels<true, true> p; lit(p); }
    else { LitPixels<false, false> p; lit(p); }
}

POMMET_TARGET_CLONES
void ShadeBatch(const DrawState& d, Batch& b)
{
    const int n = b.n;
    const u32 nS = PlaneStride(d.nAttr);
    b.segStart[b.nseg] = s16(n);
    if (hasAvx2) InterpolateAvx2(d, b, nS);
    else InterpolatePlain(d, b, nS);
    // the general write in vectors: any but a logic operation
    const bool blendVector = hasAvx2 && fusedShading && d.blendType != GX_BM_LOGIC;
    const bool fused = d.shape && fusedShading && hasAvx2 && (d.fastWrite || blendVector);
    // the fused textured loops unpack their texels themselves
    const int ts = fused ? ShapeTexStage(d.shape) : -1;
    const int packedUse = ts >= 0 ? d.stageTex[ts] : -1;
    for (u32 t = 0; t < d.numTex; ++t) SampleTexture(d, b, t, int(t) == packedUse);
    if (fused) {
        ShadeFusedAvx2(d, b);
        return;
    }

    // combiner stages; registers stay constant arrays until a stage writes them. The vector
    // operations run to a multiple of eight: the lanes past the batch hold earlier batches'
    // values (the batch starts zeroed) and are never written out.
    const int nv = (n + 7) & ~7;
    const s32* regp[4][4];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) regp[r][k] = ConstArr(d.reg[r][k]);
    const s32* zero = ConstArr(0);
    for (u32 s = 0; s < d.numStages; ++s) {
        const TevStage& st = d.st[s];
        const s32* ras[4] = {zero, zero, zero, zero};
        const s32* tex[4] = {zero, zero, zero, zero};
        if (d.stageRas[s] >= 0)
            for (int k = 0; k < 4; ++k) ras[k] = b.ras[d.stageRas[s]][d.rasSwz[s][k]];
        if (d.stageTex[s] >= 0)
            for (int k = 0; k < 4; ++k) tex[k] = b.tex[d.stageTex[s]][d.texSwz[s][k]];
        const s32* konstC[3] = {ConstArr(d.konstC[s][0]), ConstArr(d.konstC[s][1]), ConstArr(d.konstC[s][2])};
        const s32* konstA = ConstArr(d.konstA[s]);
        auto colorArg = [&](u32 arg, int k) -> const s32* {
            switch (arg) {
            case GX_CC_CPREV: return regp[0][k];
            case GX_CC_APREV: return regp[0][3];
            case GX_CC_C0: return regp[1][k];
            case GX_CC_A0: return regp[1][3];
            case GX_CC_C1: return regp[2][k];
            case GX_CC_A1: return regp[2][3];
            case GX_CC_C2: return regp[3][k];
            case GX_CC_A2: return regp[3][3];
            case GX_CC_TEXC: return tex[k];
            case GX_CC_TEXA: return tex[3];
            case GX_CC_RASC: return ras[k];
            case GX_CC_RASA: return ras[3];
            case GX_CC_ONE: return ConstArr(255);
            case GX_CC_HALF: return ConstArr(128);
            case GX_CC_KONST: return konstC[k];
            default: return zero;
            }
        };
        auto alphaArg = [&](u32 arg) -> const s32* {
            switch (arg) {
            case GX_CA_APREV: return regp[0][3];
            case GX_CA_A0: return regp[1][3];
            case GX_CA_A1: return regp[2][3];
            case GX_CA_A2: return regp[3][3];
            case GX_CA_TEXA: return tex[3];
            case GX_CA_RASA: return ras[3];
            case GX_CA_KONST: return konstA;
            default: return zero;
            }
        };
        const s32* ca[3]; const s32* cb[3]; const s32* cc[3]; const s32* cd[3];
        for (int k = 0; k < 3; ++k) {
            ca[k] = colorArg(st.ca, k); cb[k] = colorArg(st.cb, k);
            cc[k] = colorArg(st.cc, k); cd[k] = colorArg(st.cd, k);
        }
        // Colour component k reads component k or the alpha of a register, never another
        // colour component, and each step reads before it writes: the ops write the output
        // register in place. Alpha reads alphas only, so it may follow.
        const bool cmpC = st.cop > GX_TEV_SUB;
        s32* cdst[3];
        for (int k = 0; k < 3; ++k) cdst[k] = cmpC ? b.tmp[k] : b.reg[st.cout][k];
        if (!cmpC) {
            const TevKernel kc(st.cop, st.cbias, st.cscale, st.cclamp);
            for (int k = 0; k < 3; ++k) kc.Run(nv, ca[k], cb[k], cc[k], cd[k], cdst[k], zero);
        } else {
            TevCompare(n, ca, cb, cc, cd, cdst, 3, st.cop, false);
        }
        const s32* aa = alphaArg(st.aa); const s32* ab = alphaArg(st.ab);
        const s32* ac = alphaArg(st.ac); const s32* ad = alphaArg(st.ad);
        s32* aout = b.reg[st.aout][3];
        if (st.aop <= GX_TEV_SUB) TevKernel(st.aop, st.abias, st.ascale, st.aclamp).Run(nv, aa, ab, ac, ad, aout, zero);
        else TevCompare(n, &aa, &ab, &ac, &ad, &aout, 1, st.aop, true);
        regp[st.aout][3] = aout;
        for (int k = 0; k < 3; ++k) {
            if (cmpC) std::memcpy(b.reg[st.cout][k], cdst[k], sizeof(s32) * nv);
            regp[st.cout][k] = b.reg[st.cout][k];
        }
    }
    const u32 lastC = d.st[d.numStages - 1].cout, lastA = d.st[d.numStages - 1].aout;
    const s32* outC[3] = {regp[lastC][0], regp[lastC][1], regp[lastC][2]};
    const s32* outA = regp[lastA][3];

    // alpha test, late depth, blend and write
    if (d.fastWrite && hasAvx2) {
        WriteFastAvx2(d, b, RegisterPixels{{outC[0], outC[1], outC[2]}, outA});
        return;
    }
    if (d.fastWrite) {
        // packing in one vector loop, then the alpha test and the stores
        alignas(32) u32 packed[kBatch];
        alignas(32) s32 at[kBatch];
        for (int i = 0; i < n; ++i) {
            auto c8 = [](s32 v) -> u32 { return u32(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            packed[i] = (c8(outA[i]) << 24) | (c8(outC[0][i]) << 16) | (c8(outC[1][i]) << 8) | c8(outC[2][i]);
            at[i] = s32(b.y[i]) * kEfbStride + s32(b.x[i]);
        }
        if (d.alphaTrivial) {
            for (int i = 0; i < n; ++i) efbColor[at[i]] = packed[i];
        } else if (!b.failRows) {
            for (int i = 0; i < n; ++i)
                if (d.alphaPass[packed[i] >> 24]) efbColor[at[i]] = packed[i];
        } else {
            for (int i = 0; i < n; ++i) {
                if (d.alphaPass[packed[i] >> 24]) efbColor[at[i]] = packed[i];
                else b.failRows[b.y[i] - b.failY0] |= 1ull << (b.x[i] - b.failX0);
            }
        }
        return;
    }
    if (blendVector) {
        WriteBlendAvx2(d, b, RegisterPixels{{outC[0], outC[1], outC[2]}, outA});
        return;
    }
    for (int i = 0; i < n; ++i) {
        auto c8 = [](s32 v) -> u32 { return u32(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        const u32 src[4] = {c8(outC[0][i]), c8(outC[1][i]), c8(outC[2][i]), c8(outA[i])};
        WritePixel(d, b, i, src);
    }
}

} // namespace gx

void GXHostSetFusedShading(bool on)
{
    gx::FlushRaster();
    gx::fusedShading = on;
}
