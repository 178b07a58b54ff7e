// GxRasterSetup.cpp: the per-draw snapshot of the pixel state (taken when the state changed
// since the last primitive) and triangle setup: snapped positions, the exact edge steppers,
// the bounding box inside the scissor and the attribute planes.
#include "GxRasterInternal.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace gx {

std::vector<DrawState> states;
bool streamTriangles = false;
static bool stateDirty = true;
static AttrLayout curLayout;
static u32 curState = 0;

void MarkPixelStateDirty() { stateDirty = true; }
u32 CurrentDrawState() { return curState; }
u32 CurrentPlaneMask() { return states[curState].planeMask; }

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
            const u32 c = t.chan - GX_COLOR0A0;
            d.stageRas[s] = s8(c);
            d.chansUsed |= 1u << c;
            // interpolate only the components the stage reads, through its swap table
            const u8 cin[4] = {t.ca, t.cb, t.cc, t.cd}, ain[4] = {t.aa, t.ab, t.ac, t.ad};
            bool rgb = false, alpha = false;
            for (int i = 0; i < 4; ++i) {
                rgb |= cin[i] == GX_CC_RASC;
                alpha |= cin[i] == GX_CC_RASA || ain[i] == GX_CA_RASA;
            }
            if (rgb)
                for (u32 k = 0; k < 3; ++k) d.rasComps[c] |= u8(1u << g.swapTable[t.rasSwap][k]);
            if (alpha) d.rasComps[c] |= u8(1u << g.swapTable[t.rasSwap][3]);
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
    // the attribute planes shading reads: the components above and the coordinates sampled
    for (u32 c = 0; c < 2; ++c) d.planeMask |= u32(d.rasComps[c]) << (4 * c);
    for (u32 i = 0; i < layout.nCoord; ++i)
        if (d.coordsUsed & (1u << i)) d.planeMask |= (((layout.coordProjective >> i) & 1) ? 7u : 3u) << (8 + 3 * i);
    d.alphaComp0 = g.alphaComp0; d.alphaRef0 = g.alphaRef0; d.alphaOp = g.alphaOp;
    d.alphaComp1 = g.alphaComp1; d.alphaRef1 = g.alphaRef1;
    d.alphaTrivial = (g.alphaComp0 == GX_ALWAYS && g.alphaComp1 == GX_ALWAYS && g.alphaOp == GX_AOP_AND) ||
                     (g.alphaComp0 == GX_ALWAYS && g.alphaOp == GX_AOP_OR) ||
                     (g.alphaComp1 == GX_ALWAYS && g.alphaOp == GX_AOP_OR);
    // the test's answers, worked out again only when its settings change
    static u32 passKey = ~0u;
    static u8 passTable[256];
    const u32 key = u32(g.alphaComp0) | u32(g.alphaRef0) << 4 | u32(g.alphaComp1) << 12 | u32(g.alphaRef1) << 16 |
                    u32(g.alphaOp) << 24;
    if (key != passKey || g.alphaComp0 > 15 || g.alphaComp1 > 15) {
        for (u32 a = 0; a < 256; ++a) {
            const bool r0 = Compare(g.alphaComp0, a, g.alphaRef0), r1 = Compare(g.alphaComp1, a, g.alphaRef1);
            bool pass;
            switch (g.alphaOp) {
            case GX_AOP_AND: pass = r0 && r1; break;
            case GX_AOP_OR: pass = r0 || r1; break;
            case GX_AOP_XOR: pass = r0 != r1; break;
            default: pass = r0 == r1; break;
            }
            passTable[a] = pass;
        }
        passKey = key;
    }
    std::memcpy(d.alphaPass, passTable, sizeof passTable);
    d.zEnable = g.zEnable; d.zFunc = g.zFunc; d.zUpdate = g.zUpdate;
    d.zEarly = g.zBeforeTex || d.alphaTrivial;
    d.blendType = g.blendType; d.blendSrc = g.blendSrc; d.blendDst = g.blendDst; d.logicOp = g.logicOp;
    d.colorUpdate = g.colorUpdate; d.alphaUpdate = g.alphaUpdate;
    d.dstAlphaEnable = g.dstAlphaEnable; d.dstAlpha = g.dstAlpha;
    d.rgba6 = g.pixelFmt == GX_PF_RGBA6_Z24;
    d.fastWrite = d.zEarly && d.blendType == GX_BM_NONE && d.colorUpdate && d.alphaUpdate &&
                  !d.dstAlphaEnable && !d.rgba6;
    d.shape = PixelShape(d);
    if (!states.empty() && std::memcmp(&states.back(), &d, sizeof d) == 0) { curState = u32(states.size() - 1); return; }
    states.push_back(d);
    curState = u32(states.size() - 1);
}

void KeepOnlyCurrentDrawState()
{
    // Keep the current snapshot for the triangles that follow.
    if (!states.empty()) {
        const DrawState keep = states[curState];
        states.clear();
        states.push_back(keep);
        curState = 0;
    }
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

// floor(a / b) for b > 0 from a double estimate a * (1 / b) (the operands are far below
// 2^53), then an exact correction: cheaper than a 64-bit division, and one reciprocal serves
// both quotients of an edge
static inline s64 FloorDivPos(s64 a, s64 b, double invB)
{
    const double t = double(a) * invB;
    s64 q = s64(t);
    if (double(q) > t) --q;
    while (q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

static inline bool Fits32(s64 v) { return v == s64(s32(v)); }

// floor(a / b) and the remainder in [0, b), for b > 0
static inline void FloorDiv32(s32 a, s32 b, s64& q, s64& r)
{
    s32 qq = a / b, rr = a % b;
    if (rr < 0) { --qq; rr += b; }
    q = qq;
    r = rr;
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
#pragma GCC unroll 3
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
        if (Fits32(n) && Fits32(eb) && Fits32(st.d)) {
            // on-screen triangles: one 32-bit division gives quotient and remainder
            FloorDiv32(s32(n), s32(st.d), st.q, st.r);
            FloorDiv32(s32(eb), s32(st.d), st.dq, st.dr);
            continue;
        }
        const double inv = 1.0 / double(st.d);
        st.q = FloorDivPos(n, st.d, inv); st.r = n - st.q * st.d;
        st.dq = FloorDivPos(eb, st.d, inv); st.dr = eb - st.dq * st.d;
    }
    // attribute planes, relative to vertex 0
    const f32 fx0 = f32(X[0]) / 16.0f, fy0 = f32(Y[0]) / 16.0f;
    const f32 dx1 = f32(X[1] - X[0]) / 16.0f, dy1 = f32(Y[1] - Y[0]) / 16.0f;
    const f32 dx2 = f32(X[2] - X[0]) / 16.0f, dy2 = f32(Y[2] - Y[0]) / 16.0f;
    const f32 inv = 1.0f / (dx1 * dy2 - dx2 * dy1);
    t.ox = fx0; t.oy = fy0;
    t.state = out.state;
    const u32 nS = PlaneStride(out.nAttr), nP = PlaneFloats(out.nAttr);
    f32* const dst = out.planes.Grow(nP);
    t.planes = dst;
    // built here, then stored whole; lanes nothing reads keep what an earlier triangle left
    static thread_local struct { alignas(16) f32 f[kMaxPlaneFloats]; } scratch{};
    f32* const p = scratch.f;
    Plane(v[0]->z, v[1]->z, v[2]->z, dx1, dy1, dx2, dy2, inv, p);
    Plane(v[0]->iw, v[1]->iw, v[2]->iw, dx1, dy1, dx2, dy2, inv, p + 3);
    // the attributes, four at a time up to the last one shading reads (the same steps as
    // Plane); those in between that nothing reads are computed and left unused
    const u32 used = out.planeMask & ((out.nAttr < 32 ? 1u << out.nAttr : 0u) - 1u);
    const u32 kEnd = used ? 32u - u32(__builtin_clz(used)) : 0u;
    const __m128 vdx1 = _mm_set1_ps(dx1), vdy1 = _mm_set1_ps(dy1), vdx2 = _mm_set1_ps(dx2), vdy2 = _mm_set1_ps(dy2);
    const __m128 vinv = _mm_set1_ps(inv);
    for (u32 k = 0; k < kEnd; k += 4) {
        const __m128 a0 = _mm_loadu_ps(v[0]->a + k), a1 = _mm_loadu_ps(v[1]->a + k), a2 = _mm_loadu_ps(v[2]->a + k);
        const __m128 d1 = _mm_sub_ps(a1, a0), d2 = _mm_sub_ps(a2, a0);
        _mm_storeu_ps(p + 6 + k, a0);
        _mm_storeu_ps(p + 6 + nS + k, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, vdy2), _mm_mul_ps(d2, vdy1)), vinv));
        _mm_storeu_ps(p + 6 + 2 * nS + k, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, vdx1), _mm_mul_ps(d1, vdx2)), vinv));
    }
    // A floor for the depth of every covered pixel: the least vertex depth, less a bound on
    // the rounding of the plane's gradients and of the per-pixel steps (a few float steps,
    // each within 2^-24 of the magnitudes involved; 2^-18 leaves a wide margin). Slivers whose
    // gradients are not finite get NaN, which no test passes.
    const f32 z0 = v[0]->z, z1 = v[1]->z, z2 = v[2]->z;
    const f32 zd1 = z1 - z0, zd2 = z2 - z0, ainv = std::fabs(inv);
    const f32 gx = (std::fabs(zd1 * dy2) + std::fabs(zd2 * dy1)) * ainv;
    const f32 gy = (std::fabs(zd2 * dx1) + std::fabs(zd1 * dx2)) * ainv;
    const f32 fxs = std::max(std::fabs(f32(t.minX) + 0.5f - fx0), std::fabs(f32(t.maxX) + 0.5f - fx0));
    const f32 fys = std::max(std::fabs(f32(t.minY) + 0.5f - fy0), std::fabs(f32(t.maxY) + 0.5f - fy0));
    t.zlo = std::min({z0, z1, z2}) - (0x1p-18f * (std::fabs(z0) + gx * fxs + gy * fys) + 2.0f);
    Tri* const to = out.tris.Add();
    if (!streamTriangles) {
        // whole vectors, both ends on 16-byte boundaries: no call for a few hundred bytes
        for (u32 k = 0; k < nP; k += 4) _mm_store_ps(dst + k, _mm_load_ps(p + k));
        *to = t;
        return;
    }
    // Stored past the caches (the geometry chunk fences them): a normal store to a line the
    // drawing thread read the frame before waits for that processor to give it up.
    StreamCopy(dst, p, sizeof(f32) * nP);
    StreamCopy(to, &t, sizeof t);
}

} // namespace gx
