// GxRasterShade.cpp: shading a batch: interpolation of 1/w and the colour channels, the
// combiner stages over the whole batch, then the alpha test, late depth, blending and the
// write to the frame buffer.
#include "GxRasterInternal.h"
#include <cstring>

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

POMMET_TARGET_CLONES
void ShadeBatch(const DrawState& d, Batch& b)
{
    const int n = b.n;
    b.segStart[b.nseg] = s16(n);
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
                const f32* p = pl + 6 + 3 * (4 * c + k);
                const f32 p0 = p[0], p1 = p[1], p2 = p[2];
                s32* out = b.ras[c][k];
                for (int i = i0; i < i1; ++i) {
                    f32 v = (p0 + p1 * b.fx[i] + p2 * b.fy[i]) * b.w[i] + 0.5f;
                    v = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
                    out[i] = s32(v);
                }
            }
        }
    }
    for (u32 t = 0; t < d.numTex; ++t) SampleTexture(d, b, t);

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
        s32* ctmp[3] = {b.tmp[0], b.tmp[1], b.tmp[2]};
        if (st.cop <= GX_TEV_SUB) {
            for (int k = 0; k < 3; ++k) TevOp(nv, ca[k], cb[k], cc[k], cd[k], ctmp[k], st.cop, st.cbias, st.cscale, st.cclamp);
        } else {
            TevCompare(n, ca, cb, cc, cd, ctmp, 3, st.cop, false);
        }
        const s32* aa = alphaArg(st.aa); const s32* ab = alphaArg(st.ab);
        const s32* ac = alphaArg(st.ac); const s32* ad = alphaArg(st.ad);
        s32* aout = b.reg[st.aout][3];
        if (st.aop <= GX_TEV_SUB) TevOp(nv, aa, ab, ac, ad, aout, st.aop, st.abias, st.ascale, st.aclamp);
        else TevCompare(n, &aa, &ab, &ac, &ad, &aout, 1, st.aop, true);
        regp[st.aout][3] = aout;
        for (int k = 0; k < 3; ++k) {
            std::memcpy(b.reg[st.cout][k], ctmp[k], sizeof(s32) * nv);
            regp[st.cout][k] = b.reg[st.cout][k];
        }
    }
    const u32 lastC = d.st[d.numStages - 1].cout, lastA = d.st[d.numStages - 1].aout;
    const s32* outC[3] = {regp[lastC][0], regp[lastC][1], regp[lastC][2]};
    const s32* outA = regp[lastA][3];

    // alpha test, late depth, blend and write
    if (d.fastWrite) {
        // packing in one vector loop, then the alpha test and the stores
        alignas(32) u32 packed[kBatch];
        for (int i = 0; i < n; ++i) {
            auto c8 = [](s32 v) -> u32 { return u32(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            packed[i] = (c8(outA[i]) << 24) | (c8(outC[0][i]) << 16) | (c8(outC[1][i]) << 8) | c8(outC[2][i]);
        }
        if (d.alphaTrivial) {
            for (int i = 0; i < n; ++i) efbColor[size_t(b.y[i]) * kEfbStride + b.x[i]] = packed[i];
        } else {
            for (int i = 0; i < n; ++i)
                if (d.alphaPass[packed[i] >> 24]) efbColor[size_t(b.y[i]) * kEfbStride + b.x[i]] = packed[i];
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

} // namespace gx
