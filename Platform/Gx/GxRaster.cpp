// GxRaster.cpp: triangle setup, binning into horizontal bands, the band workers, and the
// pixel pipeline: interpolation, texture sampling, the combiner stages, alpha test, depth
// and blending. Pixels of one triangle are shaded in batches of up to 64, each step a tight
// loop over the batch, so the per-draw configuration (a plain-data snapshot of the state)
// is decoded once per batch rather than once per pixel.
#include "GxInternal.h"
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <immintrin.h>

// The hot loops are cloned for AVX2. ThreadSanitizer builds (POMMET_NO_TARGET_CLONES) take
// the plain ones: the clones' resolvers run before the sanitizer is set up and crash.
#ifdef POMMET_NO_TARGET_CLONES
#define POMMET_TARGET_CLONES
#else
#define POMMET_TARGET_CLONES __attribute__((target_clones("avx2", "default")))
#endif

namespace gx {

constexpr int kBatch = 64;
constexpr int kBandH = 16;
constexpr int kBands = (kEfbHeight + kBandH - 1) / kBandH;
static const bool hasAvx2 = __builtin_cpu_supports("avx2");

// ---- the per-draw snapshot ---------------------------------------------------------------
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
    u8 rgba6, fastWrite, pad[2];   // fastWrite: no test, blend or mask after the combiner
    u8 alphaPass[256];             // the alpha test's answer for each alpha
};

// Snapshots are compared and copied as bytes: plain data, zero-filled before use.
static_assert(std::is_trivially_copyable_v<DrawState>);
static_assert(std::is_trivially_copyable_v<Tri>);
static std::vector<DrawState> states;
static std::vector<const Tri*> bands[kBands];
static bool stateDirty = true;
static AttrLayout curLayout;
static u32 curState = 0;

void MarkPixelStateDirty() { stateDirty = true; }
u32 CurrentDrawState() { return curState; }

static inline bool Compare(u32 func, u32 a, u32 b);

static s16 KonstValue(u32 sel, u32 comp)
{
    static const s16 frac[8] = {255, 223, 191, 159, 127, 95, 63, 31};
    if (sel < 8) return frac[sel];
    if (sel >= 0x0C && sel <= 0x0F) return g.kColor[sel - 0x0C][comp];
    if (sel >= 0x10) return g.kColor[sel & 3][(sel - 0x10) >> 2];
    return 0;
}

void BeginDrawState(const AttrLayout& layout)
{
    if (!stateDirty && !states.empty() && std::memcmp(&layout, &curLayout, sizeof layout) == 0) return;
    stateDirty = false;
    curLayout = layout;
    TrimTextureCache();
    DrawState d;
    std::memset(&d, 0, sizeof d);
    d.layout = layout;
    d.nAttr = 8 + 3u * layout.nCoord;
    d.numStages = g.numTevStages ? g.numTevStages : 1;    // before GXInit the state is all zero
    std::memcpy(d.reg, g.tevReg, sizeof d.reg);
    for (u32 s = 0; s < d.numStages; ++s) {
        TevStage t = g.tev[s];
        // swaps are folded into per-stage component orders below
        d.st[s] = t;
        for (u32 k = 0; k < 3; ++k) d.konstC[s][k] = KonstValue(t.kcsel, k);
        d.konstA[s] = t.kasel < 8 ? KonstValue(t.kasel, 3) : (t.kasel >= 0x10 ? s16(g.kColor[t.kasel & 3][(t.kasel - 0x10) >> 2]) : 0);
        for (u32 k = 0; k < 4; ++k) {
            d.rasSwz[s][k] = g.swapTable[t.rasSwap][k];
            d.texSwz[s][k] = g.swapTable[t.texSwap][k];
        }
        d.stageRas[s] = -1;
        if ((t.chan == GX_COLOR0A0 || t.chan == GX_COLOR1A1) && u32(t.chan - GX_COLOR0A0) < layout.nColor) {
            d.stageRas[s] = s8(t.chan - GX_COLOR0A0);
            d.chansUsed |= 1u << (t.chan - GX_COLOR0A0);
        }
        d.stageTex[s] = -1;
        if (t.texEnabled && t.texCoord < layout.nCoord) {
            int found = -1;
            for (u32 i = 0; i < d.numTex; ++i)
                if (d.tex[i].map == t.texMap && d.tex[i].coord == t.texCoord) found = int(i);
            if (found < 0) {
                TexUse u{t.texMap, t.texCoord, {}};
                if (PrepareSampler(t.texMap, &u.s)) {
                    found = int(d.numTex);
                    d.tex[d.numTex++] = u;
                    d.coordsUsed |= 1u << t.texCoord;
                }
            }
            d.stageTex[s] = s8(found);
        }
    }
    d.alphaComp0 = g.alphaComp0; d.alphaRef0 = g.alphaRef0; d.alphaOp = g.alphaOp;
    d.alphaComp1 = g.alphaComp1; d.alphaRef1 = g.alphaRef1;
    d.alphaTrivial = (g.alphaComp0 == GX_ALWAYS && g.alphaComp1 == GX_ALWAYS && g.alphaOp == GX_AOP_AND) ||
                     (g.alphaComp0 == GX_ALWAYS && g.alphaOp == GX_AOP_OR) ||
                     (g.alphaComp1 == GX_ALWAYS && g.alphaOp == GX_AOP_OR);
    for (u32 a = 0; a < 256; ++a) {
        const bool r0 = Compare(g.alphaComp0, a, g.alphaRef0), r1 = Compare(g.alphaComp1, a, g.alphaRef1);
        bool pass;
        switch (g.alphaOp) {
        case GX_AOP_AND: pass = r0 && r1; break;
        case GX_AOP_OR: pass = r0 || r1; break;
        case GX_AOP_XOR: pass = r0 != r1; break;
        default: pass = r0 == r1; break;
        }
        d.alphaPass[a] = pass;
    }
    d.zEnable = g.zEnable; d.zFunc = g.zFunc; d.zUpdate = g.zUpdate;
    d.zEarly = g.zBeforeTex || d.alphaTrivial;
    d.blendType = g.blendType; d.blendSrc = g.blendSrc; d.blendDst = g.blendDst; d.logicOp = g.logicOp;
    d.colorUpdate = g.colorUpdate; d.alphaUpdate = g.alphaUpdate;
    d.dstAlphaEnable = g.dstAlphaEnable; d.dstAlpha = g.dstAlpha;
    d.rgba6 = g.pixelFmt == GX_PF_RGBA6_Z24;
    d.fastWrite = d.zEarly && d.blendType == GX_BM_NONE && d.colorUpdate && d.alphaUpdate &&
                  !d.dstAlphaEnable && !d.rgba6;
    if (!states.empty() && std::memcmp(&states.back(), &d, sizeof d) == 0) { curState = u32(states.size() - 1); return; }
    states.push_back(d);
    curState = u32(states.size() - 1);
}

// ---- triangle setup ------------------------------------------------------------------------
static inline s64 Snap(f32 v)
{
    // screen positions stay within the guard band, far inside the s64 range
    const f32 t = v * 16.0f + 0.5f;
    const s64 i = s64(t);
    return i - (t < f32(i) ? 1 : 0);
}

static inline void Plane(f32 a0, f32 a1, f32 a2, f32 dx1, f32 dy1, f32 dx2, f32 dy2, f32 inv, f32* out)
{
    const f32 d1 = a1 - a0, d2 = a2 - a0;
    out[0] = a0;
    out[1] = (d1 * dy2 - d2 * dy1) * inv;
    out[2] = (d2 * dx1 - d1 * dx2) * inv;
}

// floor(a / b) for b > 0: a double estimate (the operands are far below 2^53), then an exact
// correction, cheaper than a 64-bit division
static s64 FloorDivPos(s64 a, s64 b)
{
    const double t = double(a) / double(b);
    s64 q = s64(t);
    if (double(q) > t) --q;
    while (q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

void SetupTriangle(TriSink& out, const ScreenVtx& a, const ScreenVtx& b0, const ScreenVtx& c0)
{
    const ScreenVtx* v[3] = {&a, &b0, &c0};
    s64 X[3], Y[3];
    for (int i = 0; i < 3; ++i) { X[i] = Snap(v[i]->x); Y[i] = Snap(v[i]->y); }
    s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    if (area < 0) { std::swap(v[1], v[2]); std::swap(X[1], X[2]); std::swap(Y[1], Y[2]); area = -area; }
    Tri t;
    // bounding box in pixels whose centres may be covered, clipped to the scissor and the EFB
    const s64 minXs = std::min({X[0], X[1], X[2]}), maxXs = std::max({X[0], X[1], X[2]});
    const s64 minYs = std::min({Y[0], Y[1], Y[2]}), maxYs = std::max({Y[0], Y[1], Y[2]});
    s64 bx0 = (minXs - 8 + 15) >> 4, bx1 = (maxXs - 8) >> 4, by0 = (minYs - 8 + 15) >> 4, by1 = (maxYs - 8) >> 4;
    bx0 = std::max<s64>(bx0, std::max(0, out.scissor[0]));
    by0 = std::max<s64>(by0, std::max(0, out.scissor[1]));
    bx1 = std::min<s64>(bx1, std::min(kEfbWidth - 1, out.scissor[2]));
    by1 = std::min<s64>(by1, std::min(kEfbHeight - 1, out.scissor[3]));
    if (bx0 > bx1 || by0 > by1) return;
    t.minX = s32(bx0); t.maxX = s32(bx1); t.minY = s32(by0); t.maxY = s32(by1);
    for (int e = 0; e < 3; ++e) {
        const int i = e, j = (e + 1) % 3;
        const s64 A = -(Y[j] - Y[i]), B = X[j] - X[i];
        const s64 C = (Y[j] - Y[i]) * X[i] - (X[j] - X[i]) * Y[i];
        const bool topLeft = A > 0 || (A == 0 && B > 0);
        // E(x, y) = ea x + eb y + ec >= 0 over pixel coordinates (centres at +1/2)
        const s64 ea = 16 * A, eb = 16 * B, ec = 8 * A + 8 * B + C - (topLeft ? 0 : 1);
        const s64 n = eb * t.minY + ec;     // E = ea x + n on the first row
        EdgeStep& st = t.edge[e];
        st.pad = 0;
        if (ea > 0) { st.kind = 1; st.d = ea; }           // x >= -floor(n / ea)
        else if (ea < 0) { st.kind = 2; st.d = -ea; }     // x <= floor(n / -ea)
        else { st.kind = 0; st.d = 1; st.q = 0; st.r = n; st.dq = 0; st.dr = eb; continue; }
        st.q = FloorDivPos(n, st.d); st.r = n - st.q * st.d;
        st.dq = FloorDivPos(eb, st.d); st.dr = eb - st.dq * st.d;
    }
    // attribute planes, relative to vertex 0
    const f32 fx0 = f32(X[0]) / 16.0f, fy0 = f32(Y[0]) / 16.0f;
    const f32 dx1 = f32(X[1] - X[0]) / 16.0f, dy1 = f32(Y[1] - Y[0]) / 16.0f;
    const f32 dx2 = f32(X[2] - X[0]) / 16.0f, dy2 = f32(Y[2] - Y[0]) / 16.0f;
    const f32 inv = 1.0f / (dx1 * dy2 - dx2 * dy1);
    t.ox = fx0; t.oy = fy0;
    t.state = out.state;
    t.planes = nullptr;
    t.planeOff = u32(out.planes.size());
    out.planes.resize(out.planes.size() + 3 * (2 + out.nAttr));
    f32* p = out.planes.data() + t.planeOff;
    Plane(v[0]->z, v[1]->z, v[2]->z, dx1, dy1, dx2, dy2, inv, p);
    Plane(v[0]->iw, v[1]->iw, v[2]->iw, dx1, dy1, dx2, dy2, inv, p + 3);
    for (u32 k = 0; k < out.nAttr; ++k) Plane(v[0]->a[k], v[1]->a[k], v[2]->a[k], dx1, dy1, dx2, dy2, inv, p + 6 + 3 * k);
    out.tris.push_back(t);
}

// ---- pixel pipeline ----------------------------------------------------------------------
// Pixels waiting to be shaded: consecutive triangles of one snapshot share a batch, each
// contributing a segment (its pixels keep submission order, so writes stay in order).
struct Batch {
    int n, nseg;
    s16 segStart[kBatch + 1];
    const Tri* segTri[kBatch];
    s16 x[kBatch], y[kBatch];
    u32 z[kBatch];
    f32 fx[kBatch], fy[kBatch], w[kBatch];
    f32 s[kBatch], t[kBatch], rq[kBatch];
    s32 ras[2][4][kBatch];
    s32 tex[16][4][kBatch];
    s32 reg[4][4][kBatch];
    s32 tmp[3][kBatch];
};

static s32 constTable[2048][kBatch];
static const s32* ConstArr(int v)
{
    v = v < -1024 ? -1024 : (v > 1023 ? 1023 : v);
    return constTable[v + 1024];
}
static void InitConstTable()
{
    static bool done = false;
    if (done) return;
    for (int v = 0; v < 2048; ++v)
        for (int i = 0; i < kBatch; ++i) constTable[v][i] = v - 1024;
    done = true;
}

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

static void SampleTexture(const DrawState& d, Batch& b, u32 use)
{
    const TexUse& u = d.tex[use];
    const Sampler& S = u.s;
    const u32 coord = u.coord;
    const u32 coordOff = 6 + 3 * (8 + 3 * coord);
    const bool proj = (d.layout.coordProjective >> coord) & 1;
    for (int sg = 0; sg < b.nseg; ++sg) {
        const f32* ps = b.segTri[sg]->planes + coordOff;
        const f32* pt = ps + 3;
        const f32* pq = ps + 6;
        for (int i = b.segStart[sg]; i < b.segStart[sg + 1]; ++i) {
            const f32 S0 = ps[0] + ps[1] * b.fx[i] + ps[2] * b.fy[i];
            const f32 T0 = pt[0] + pt[1] * b.fx[i] + pt[2] * b.fy[i];
            f32 r;
            if (proj) { const f32 q = pq[0] + pq[1] * b.fx[i] + pq[2] * b.fy[i]; r = q != 0.0f ? 1.0f / q : 0.0f; }
            else r = b.w[i];
            b.s[i] = S0 * r; b.t[i] = T0 * r; b.rq[i] = r;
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
      const f32* ps = pl + coordOff;
      const f32* pt = ps + 3;
      const f32* pq = ps + 6;
      const f32* piw = pl + 3;
      const f32 qdx = proj ? pq[1] : (d.layout.perspective ? piw[1] : 0.0f);
      const f32 qdy = proj ? pq[2] : (d.layout.perspective ? piw[2] : 0.0f);
      for (int i = b.segStart[sg]; i < b.segStart[sg + 1]; ++i) {
        const f32 r = b.rq[i], s = b.s[i], t = b.t[i];
        const f32 dsdx = (ps[1] - s * qdx) * r * W0, dtdx = (pt[1] - t * qdx) * r * H0;
        const f32 dsdy = (ps[2] - s * qdy) * r * W0, dtdy = (pt[2] - t * qdy) * r * H0;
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

static inline bool Compare(u32 func, u32 a, u32 b)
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

POMMET_TARGET_CLONES
static void ShadeBatch(const DrawState& d, Batch& b)
{
    const int n = b.n;
    b.segStart[b.nseg] = s16(n);
    for (int sg = 0; sg < b.nseg; ++sg) {
        const Tri& tr = *b.segTri[sg];
        const f32* pl = tr.planes;
        const int i0 = b.segStart[sg], i1 = b.segStart[sg + 1];
        for (int i = i0; i < i1; ++i) {
            b.fx[i] = f32(b.x[i]) + 0.5f - tr.ox;
            b.fy[i] = f32(b.y[i]) + 0.5f - tr.oy;
        }
        // 1/w for perspective-correct attributes
        if (d.layout.perspective) {
            const f32* piw = pl + 3;
            for (int i = i0; i < i1; ++i) b.w[i] = 1.0f / (piw[0] + piw[1] * b.fx[i] + piw[2] * b.fy[i]);
        } else {
            for (int i = i0; i < i1; ++i) b.w[i] = 1.0f;
        }
        // colour channels
        for (u32 c = 0; c < 2; ++c) {
            if (!(d.chansUsed & (1u << c))) continue;
            for (int k = 0; k < 4; ++k) {
                const f32* p = pl + 6 + 3 * (4 * c + k);
                s32* out = b.ras[c][k];
                for (int i = i0; i < i1; ++i) {
                    f32 v = (p[0] + p[1] * b.fx[i] + p[2] * b.fy[i]) * b.w[i] + 0.5f;
                    v = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
                    out[i] = s32(v);
                }
            }
        }
    }
    for (u32 t = 0; t < d.numTex; ++t) SampleTexture(d, b, t);

    // combiner stages; registers stay constant arrays until a stage writes them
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
        s32* ctmp[3] = {b.tmp[0], b.tmp[1], b.tmp[2]};
        if (st.cop <= GX_TEV_SUB) {
            for (int k = 0; k < 3; ++k) TevOp(n, ca[k], cb[k], cc[k], cd[k], ctmp[k], st.cop, st.cbias, st.cscale, st.cclamp);
        } else {
            TevCompare(n, ca, cb, cc, cd, ctmp, 3, st.cop, false);
        }
        const s32* aa = alphaArg(st.aa); const s32* ab = alphaArg(st.ab);
        const s32* ac = alphaArg(st.ac); const s32* ad = alphaArg(st.ad);
        s32* aout = b.reg[st.aout][3];
        if (st.aop <= GX_TEV_SUB) TevOp(n, aa, ab, ac, ad, aout, st.aop, st.abias, st.ascale, st.aclamp);
        else TevCompare(n, &aa, &ab, &ac, &ad, &aout, 1, st.aop, true);
        regp[st.aout][3] = aout;
        for (int k = 0; k < 3; ++k) {
            std::memcpy(b.reg[st.cout][k], ctmp[k], sizeof(s32) * n);
            regp[st.cout][k] = b.reg[st.cout][k];
        }
    }
    const u32 lastC = d.st[d.numStages - 1].cout, lastA = d.st[d.numStages - 1].aout;
    const s32* outC[3] = {regp[lastC][0], regp[lastC][1], regp[lastC][2]};
    const s32* outA = regp[lastA][3];

    // alpha test, late depth, blend and write
    if (d.fastWrite) {
        for (int i = 0; i < n; ++i) {
            auto c8 = [](s32 v) -> u32 { return u32(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            if (!d.alphaPass[c8(outA[i])]) continue;
            efbColor[size_t(b.y[i]) * kEfbStride + b.x[i]] =
                (c8(outA[i]) << 24) | (c8(outC[0][i]) << 16) | (c8(outC[1][i]) << 8) | c8(outC[2][i]);
        }
        return;
    }
    const bool rgba6 = d.rgba6;
    for (int i = 0; i < n; ++i) {
        auto c8 = [](s32 v) -> u32 { return u32(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        const u32 src[4] = {c8(outC[0][i]), c8(outC[1][i]), c8(outC[2][i]), c8(outA[i])};
        if (!d.alphaPass[src[3]]) continue;
        const size_t at = size_t(b.y[i]) * kEfbStride + b.x[i];
        if (!d.zEarly && d.zEnable) {
            if (!Compare(d.zFunc, b.z[i], efbDepth[at])) continue;
            if (d.zUpdate) efbDepth[at] = b.z[i];
        }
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
}



static inline void FlushBatch(const DrawState& d, Batch& b)
{
    if (b.n) ShadeBatch(d, b);
    b.n = 0;
    b.nseg = 0;
}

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

// ---- band workers ------------------------------------------------------------------------
static u32 threadCount = 1;
static std::vector<std::thread> workers;
static std::mutex poolMutex;
static std::condition_variable poolWake, poolDone;
static u64 jobGen = 0;
static int busy = 0;
static bool poolQuit = false;
static std::atomic<int> nextChunk{0};
static int jobChunks = 0;
static void (*jobFn)(int, void*) = nullptr;
static void* jobCtx = nullptr;
static std::atomic<u64> testedTotal{0};

static void RunChunks()
{
    for (;;) {
        const int c = nextChunk.fetch_add(1);
        if (c >= jobChunks) break;
        jobFn(c, jobCtx);
    }
}

static void WorkerMain(u64 seen)
{
    std::unique_lock<std::mutex> lock(poolMutex);
    for (;;) {
        poolWake.wait(lock, [&] { return poolQuit || jobGen != seen; });
        if (poolQuit) return;
        seen = jobGen;
        lock.unlock();
        RunChunks();
        lock.lock();
        if (--busy == 0) poolDone.notify_all();
    }
}

// Runs fn(0 .. chunks-1) on the calling thread and the workers; returns when all are done.
static bool threadsSet = false;
static void StartWorkers(u32 n);

void RunParallel(int chunks, void (*fn)(int, void*), void* ctx)
{
    if (!threadsSet) StartWorkers(0);
    jobFn = fn;
    jobCtx = ctx;
    jobChunks = chunks;
    nextChunk = 0;
    if (workers.empty()) { RunChunks(); return; }
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        busy = int(workers.size());
        ++jobGen;
    }
    poolWake.notify_all();
    RunChunks();
    std::unique_lock<std::mutex> lock(poolMutex);
    poolDone.wait(lock, [] { return busy == 0; });
}

static void RasterBand(int band, void*)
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

static void StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        poolQuit = true;
    }
    poolWake.notify_all();
    for (std::thread& t : workers) t.join();
    workers.clear();
    poolQuit = false;
}

static struct PoolGuard { ~PoolGuard() { StopWorkers(); } } poolGuard;

static void StartWorkers(u32 n)
{
    threadsSet = true;
    if (n == 0) {
        const u32 hw = std::thread::hardware_concurrency();
        n = hw ? std::min<u32>(hw, 4) : 1;
    }
    n = std::min<u32>(n, 16);
    if (n == threadCount && workers.size() == n - 1) return;
    StopWorkers();
    threadCount = n;
    std::lock_guard<std::mutex> lock(poolMutex);
    for (u32 i = 1; i < n; ++i) workers.emplace_back(WorkerMain, jobGen);
}

void SetRasterThreads(u32 n)
{
    FlushRaster();
    StartWorkers(n);
}

u32 GetRasterThreads() { if (!threadsSet) StartWorkers(0); return threadCount; }

static void ResetQueues()
{
    for (auto& b : bands) b.clear();
    ResetGeometry();
    // Keep the current snapshot for the triangles that follow.
    if (!states.empty()) {
        const DrawState keep = states[curState];
        states.clear();
        states.push_back(keep);
        curState = 0;
    }
}

static void GeometryChunk(int chunk, void*)
{
    const u32 n = GeometryJobCount();
    for (u32 j = u32(chunk) * 8; j < n && j < u32(chunk) * 8 + 8; ++j) RunGeometryJob(j);
}

void FlushRaster()
{
    if (!GeometryPending()) return;
    if (!threadsSet) StartWorkers(0);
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
