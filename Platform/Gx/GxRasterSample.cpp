// GxRasterSample.cpp: texture sampling for a batch: nearest and bilinear at level 0 with
// dedicated loops per wrap mode (AVX2 for bilinear repeat on power-of-two sizes), and the
// level of detail with mipmaps.
#include "GxRasterInternal.h"
#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace gx {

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
        outR[i] = c & 255; outG[i] = (c >> 8) & 255; outB[i] = (c >> 16) & 255; outA[i] = c >> 24;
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
        outR[i] = s32(px & 255); outG[i] = s32((px >> 8) & 255); outB[i] = s32((px >> 16) & 255); outA[i] = s32(px >> 24);
    }
}

__attribute__((target("avx2"))) static inline __m256i Lerp2x8(__m256i a, __m256i b, __m256i f)
{
    const __m256i m = _mm256_set1_epi32(0x00FF00FF);
    const __m256i g = _mm256_sub_epi32(_mm256_set1_epi32(256), f);
    const __m256i lo = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, m), g),
                                                                          _mm256_mullo_epi32(_mm256_and_si256(b, m), f)), 8), m);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), m), g),
                                                                          _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, 8), m), f)), 8), m);
    return _mm256_or_si256(lo, _mm256_slli_epi32(hi, 8));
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
    for (; i + 8 <= b.n; i += 8) {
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
        const __m256i a = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r0, u0), 4);
        const __m256i bb = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r0, u1), 4);
        const __m256i c = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r1, u0), 4);
        const __m256i d = _mm256_i32gather_epi32(tx, _mm256_add_epi32(r1, u1), 4);
        const __m256i px = Lerp2x8(Lerp2x8(a, bb, fu), Lerp2x8(c, d, fu), fv);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outR + i), _mm256_and_si256(px, m255));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outG + i), _mm256_and_si256(_mm256_srli_epi32(px, 8), m255));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outB + i), _mm256_and_si256(_mm256_srli_epi32(px, 16), m255));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outA + i), _mm256_srli_epi32(px, 24));
    }
    for (; i < b.n; ++i) {
        const u32 px = BilinearRepeatPow2(L, b.s[i], b.t[i]);
        outR[i] = s32(px & 255); outG[i] = s32((px >> 8) & 255); outB[i] = s32((px >> 16) & 255); outA[i] = s32(px >> 24);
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

// s, t and the 1/q they were divided by over [i0, i1) in whole vectors of eight (the batch's
// arrays have a spare vector): the same steps as the plain loops in SampleTexture.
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
        _mm256_storeu_ps(b.rq + i, r);
    }
}

void SampleTexture(const DrawState& d, Batch& b, u32 use)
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
                b.s[i] = (s0 + s1 * b.fx[i] + s2 * b.fy[i]) * r; b.t[i] = (t0 + t1 * b.fx[i] + t2 * b.fy[i]) * r; b.rq[i] = r;
            }
        } else {
            for (int i = i0; i < i1; ++i) {
                const f32 r = b.w[i];
                b.s[i] = (s0 + s1 * b.fx[i] + s2 * b.fy[i]) * r; b.t[i] = (t0 + t1 * b.fx[i] + t2 * b.fy[i]) * r; b.rq[i] = r;
            }
        }
    }
    const TexImage& img = *S.img;
    s32* outR = b.tex[use][0];
    s32* outG = b.tex[use][1];
    s32* outB = b.tex[use][2];
    s32* outA = b.tex[use][3];
    if (!S.needLod) {
        const TexLevel& L0 = img.level[0];
        const bool pow2 = (L0.w & (L0.w - 1)) == 0 && (L0.h & (L0.h - 1)) == 0;
        SampleFn fn = S.magFilter == GX_LINEAR ? PickSampler<true>(S.wrapS, S.wrapT) : PickSampler<false>(S.wrapS, S.wrapT);
        if (S.magFilter == GX_LINEAR && pow2 && S.wrapS == GX_REPEAT && S.wrapT == GX_REPEAT)
            fn = hasAvx2 ? SampleBilinearRepeatPow2Avx2 : SampleBilinearRepeatPow2;
        fn(img.level[0], b, outR, outG, outB, outA);
        return;
    }
    // NOTE: the level of detail comes from the analytic derivatives of s and t at each pixel,
    // not from 2 x 2 pixel differences; bias clamp, edge LOD and anisotropy are not modelled.
    const f32 W0 = f32(img.level[0].w), H0 = f32(img.level[0].h);
    for (int sg = 0; sg < b.nseg; ++sg) {
      const f32* pl = b.segTri[sg]->planes;
      const f32 sdx = pl[kx], sdy = pl[ky], tdx = pl[kx + 1], tdy = pl[ky + 1];
      const f32 qdx = proj ? pl[kx + 2] : (d.layout.perspective ? pl[4] : 0.0f);
      const f32 qdy = proj ? pl[ky + 2] : (d.layout.perspective ? pl[5] : 0.0f);
      for (int i = b.segStart[sg]; i < b.segStart[sg + 1]; ++i) {
        const f32 r = b.rq[i], s = b.s[i], t = b.t[i];
        const f32 dsdx = (sdx - s * qdx) * r * W0, dtdx = (tdx - t * qdx) * r * H0;
        const f32 dsdy = (sdy - s * qdy) * r * W0, dtdy = (tdy - t * qdy) * r * H0;
        const f32 rho = std::max(dsdx * dsdx + dtdx * dtdx, dsdy * dsdy + dtdy * dtdy);
        f32 lod = rho > 0 ? 0.5f * std::log2(rho) : -16.0f;
        lod += S.lodBias;
        lod = lod < S.minLod ? S.minLod : (lod > S.maxLod ? S.maxLod : lod);
        u32 c;
        if (lod <= 0.0f) {
            const TexLevel& L = img.level[0];
            c = SampleLevel(L, s * L.w, t * L.h, S.magFilter == GX_LINEAR, S.wrapS, S.wrapT);
        } else if (!S.mip) {
            const TexLevel& L = img.level[0];
            c = SampleLevel(L, s * L.w, t * L.h, S.minFilter == GX_LINEAR, S.wrapS, S.wrapT);
        } else {
            const bool lin = S.minFilter == GX_LIN_MIP_NEAR || S.minFilter == GX_LIN_MIP_LIN;
            const bool mipLin = S.minFilter == GX_NEAR_MIP_LIN || S.minFilter == GX_LIN_MIP_LIN;
            const s32 last = img.levels - 1;
            if (!mipLin) {
                s32 l = FloorI(lod + 0.5f);
                l = l > last ? last : l;
                const TexLevel& L = img.level[l];
                c = SampleLevel(L, s * L.w, t * L.h, lin, S.wrapS, S.wrapT);
            } else {
                s32 l = FloorI(lod);
                const u32 f = u32((lod - f32(l)) * 256.0f);
                const s32 la = l > last ? last : l, lb = l + 1 > last ? last : l + 1;
                const TexLevel& A = img.level[la];
                const TexLevel& B = img.level[lb];
                c = Lerp2(SampleLevel(A, s * A.w, t * A.h, lin, S.wrapS, S.wrapT),
                          SampleLevel(B, s * B.w, t * B.h, lin, S.wrapS, S.wrapT), f > 256 ? 256 : f);
            }
        }
        outR[i] = c & 255; outG[i] = (c >> 8) & 255; outB[i] = (c >> 16) & 255; outA[i] = c >> 24;
      }
    }
}

} // namespace gx
