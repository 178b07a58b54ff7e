// GxGeometry.cpp: vertex formats, arrays, immediate vertex calls, display lists and the
// command executor that fetches vertices (direct from the command bytes, indexed from the
// arrays) when a primitive runs.
#include "GxInternal.h"
#include <bit>

namespace gx {

// The command sink: immediate bytes (a growing host buffer) or an open display list
// (a caller buffer that is never written past its size).
static std::vector<u8> immediate;
static u8* listBuf = nullptr;
static u32 listCap = 0, listLen = 0;
static bool inList = false, listOverflow = false;
static bool inBegin = false;
static u32 beginAt = 0, beginExpected = 0;

static inline u32 SinkLen() { return inList ? listLen : u32(immediate.size()); }

static inline void Put8(u8 v)
{
    if (!inList) { immediate.push_back(v); return; }
    if (listLen >= listCap) { listOverflow = true; return; }
    listBuf[listLen++] = v;
}
static inline void Put16(u16 v) { Put8(u8(v >> 8)); Put8(u8(v)); }
static inline void Put32(u32 v) { Put16(u16(v >> 16)); Put16(u16(v)); }
static inline void PutF32(f32 v) { Put32(std::bit_cast<u32>(v)); }

static const u8 kCompSize[8] = {1, 1, 2, 2, 4, 0, 0, 0};
static const u8 kColorSize[8] = {2, 3, 4, 2, 3, 4, 0, 0};

static u32 AttrDataSize(u32 fmt, u32 attr)
{
    const VtxAttrFmt& f = g.vat[fmt][attr];
    if (attr <= GX_VA_TEX7MTXIDX) return 1;
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) return kColorSize[f.type & 7];
    u32 comps;
    if (attr == GX_VA_POS) comps = f.cnt == GX_POS_XY ? 2 : 3;
    else if (attr == GX_VA_NRM) comps = f.cnt == GX_NRM_XYZ ? 3 : 9;
    else comps = f.cnt == GX_TEX_S ? 1 : 2;
    return comps * kCompSize[f.type & 7];
}

u32 VertexSize(u32 fmt)
{
    u32 size = 0;
    for (u32 a = 0; a <= GX_VA_TEX7; ++a) {
        switch (g.vcd[a]) {
        case GX_DIRECT: size += AttrDataSize(fmt, a); break;
        case GX_INDEX8: size += (a == GX_VA_NRM && g.vat[fmt][a].cnt == GX_NRM_NBT3) ? 3 : 1; break;
        case GX_INDEX16: size += (a == GX_VA_NRM && g.vat[fmt][a].cnt == GX_NRM_NBT3) ? 6 : 2; break;
        default: break;
        }
    }
    return size;
}

// ---- reading components: big-endian from commands, host order from arrays
template <bool BE> static inline u16 Rd16(const u8* p)
{
    if (BE) return u16((p[0] << 8) | p[1]);
    u16 v; std::memcpy(&v, p, 2); return v;
}
template <bool BE> static inline u32 Rd32(const u8* p)
{
    if (BE) return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
    u32 v; std::memcpy(&v, p, 4); return v;
}

template <bool BE> static inline f32 RdComp(const u8* p, u32 type, f32 scale)
{
    switch (type) {
    case GX_U8: return f32(p[0]) * scale;
    case GX_S8: return f32(s8(p[0])) * scale;
    case GX_U16: return f32(Rd16<BE>(p)) * scale;
    case GX_S16: return f32(s16(Rd16<BE>(p))) * scale;
    default: return std::bit_cast<f32>(Rd32<BE>(p));
    }
}

static inline void RdColor(const u8* p, u32 type, bool rgba, u8* out)
{
    // Colours are byte sequences in the processor's order, in commands and arrays alike.
    switch (type) {
    case GX_RGB565: {
        const u32 v = (u32(p[0]) << 8) | p[1];
        const u32 r = v >> 11, gg = (v >> 5) & 63, b = v & 31;
        out[0] = u8((r << 3) | (r >> 2)); out[1] = u8((gg << 2) | (gg >> 4)); out[2] = u8((b << 3) | (b >> 2)); out[3] = 255;
        break;
    }
    case GX_RGB8: out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = 255; break;
    case GX_RGBX8: out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = 255; break;
    case GX_RGBA4: {
        const u32 v = (u32(p[0]) << 8) | p[1];
        out[0] = u8(((v >> 12) & 15) * 17); out[1] = u8(((v >> 8) & 15) * 17);
        out[2] = u8(((v >> 4) & 15) * 17); out[3] = u8((v & 15) * 17);
        break;
    }
    case GX_RGBA6: {
        const u32 v = (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
        auto e = [](u32 x) { return u8((x << 2) | (x >> 4)); };
        out[0] = e((v >> 18) & 63); out[1] = e((v >> 12) & 63); out[2] = e((v >> 6) & 63); out[3] = e(v & 63);
        break;
    }
    default: out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = p[3]; break;
    }
    if (!rgba) out[3] = 255;
}

template <bool BE> static void ReadAttr(u32 fmt, u32 attr, const u8* p, VtxIn& v)
{
    const VtxAttrFmt& f = g.vat[fmt][attr];
    const u32 type = f.type & 7;
    const u32 cs = kCompSize[type];
    if (attr == GX_VA_POS) {
        const f32 scale = 1.0f / f32(1u << (f.frac & 31));
        v.pos[0] = RdComp<BE>(p, type, scale);
        v.pos[1] = RdComp<BE>(p + cs, type, scale);
        v.pos[2] = f.cnt == GX_POS_XY ? 0.0f : RdComp<BE>(p + 2 * cs, type, scale);
    } else if (attr == GX_VA_NRM) {
        const f32 scale = type == GX_S8 ? 1.0f / 64.0f : (type == GX_S16 ? 1.0f / 16384.0f : 1.0f);
        for (int i = 0; i < 3; ++i) v.nrm[i] = RdComp<BE>(p + i * cs, type, scale);
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        RdColor(p, type, f.cnt == GX_CLR_RGBA, v.clr[attr - GX_VA_CLR0]);
    } else {
        const u32 t = attr - GX_VA_TEX0;
        const f32 scale = 1.0f / f32(1u << (f.frac & 31));
        v.tex[t][0] = RdComp<BE>(p, type, scale);
        v.tex[t][1] = f.cnt == GX_TEX_S ? 0.0f : RdComp<BE>(p + cs, type, scale);
    }
}

// The attributes of one format, decoded once per draw command into a short program.
struct AttrStep {
    u8 attr, desc, size, fast;      // fast: 1 = three host floats, 2 = two host floats, 3 = four bytes
    const u8* base;
    u32 stride;
};

static u32 BuildSteps(u32 fmt, AttrStep* steps, u32& n)
{
    u32 present = 0;
    n = 0;
    for (u32 a = 0; a <= GX_VA_TEX7; ++a) {
        const u32 desc = g.vcd[a];
        if (desc == GX_NONE) continue;
        present |= 1u << a;
        AttrStep st{u8(a), u8(desc), 0, 0, g.arrayBase[a], g.arrayStride[a]};
        const VtxAttrFmt& f = g.vat[fmt][a];
        if (a <= GX_VA_TEX7MTXIDX) st.size = 1;
        else if (desc == GX_DIRECT) st.size = u8(AttrDataSize(fmt, a));
        else {
            const bool nbt3 = a == GX_VA_NRM && f.cnt == GX_NRM_NBT3;
            st.size = u8((desc == GX_INDEX8 ? 1 : 2) * (nbt3 ? 3 : 1));
            if ((a == GX_VA_POS && f.cnt == GX_POS_XYZ && f.type == GX_F32) ||
                (a == GX_VA_NRM && f.cnt == GX_NRM_XYZ && f.type == GX_F32)) st.fast = 1;
            else if (a >= GX_VA_TEX0 && f.cnt == GX_TEX_ST && f.type == GX_F32) st.fast = 2;
            else if ((a == GX_VA_CLR0 || a == GX_VA_CLR1) && f.cnt == GX_CLR_RGBA && f.type == GX_RGBA8) st.fast = 3;
        }
        steps[n++] = st;
    }
    return present;
}

// A format's steps, kept from one draw command to the next while no vertex format,
// description or array changes (an object draws all its lists with one set of arrays).
struct FormatSteps {
    u32 serial, fmt, present, nsteps, vsize;
    AttrStep steps[GX_VA_MAX_ATTR];
};
bool drawShortcuts = true;
static u32 formatSerial = 1;                 // 0: never kept
static FormatSteps lastSteps{};
void MarkVertexFormatDirty() { ++formatSerial; if (!formatSerial) formatSerial = 1; }

static const FormatSteps& StepsFor(u32 fmt)
{
    FormatSteps& f = lastSteps;
    if (drawShortcuts && f.serial == formatSerial && f.fmt == fmt) return f;
    f.present = BuildSteps(fmt, f.steps, f.nsteps);
    f.vsize = 0;
    for (u32 k = 0; k < f.nsteps; ++k) f.vsize += f.steps[k].size;
    f.fmt = fmt;
    f.serial = drawShortcuts ? formatSerial : 0;
    return f;
}

// Keeps decoded vertex i in the recorded slots. With several raster threads it goes to memory
// past this processor's caches: the geometry workers elsewhere read it, and storing into lines
// they read the frame before would wait for them each time, on the one thread that records.
static inline void Keep(const VtxSlots& out, u32 i, const VtxIn& v, bool stream)
{
    const u8* tail = reinterpret_cast<const u8*>(&v) + sizeof(VtxHead);
    if (stream) {
        StreamCopy(out.head + i, &v, sizeof(VtxHead));
        if (out.tail) StreamCopy(out.tail + i, tail, sizeof(VtxTail));
    } else {
        std::memcpy(static_cast<void*>(out.head + i), &v, sizeof(VtxHead));
        if (out.tail) std::memcpy(static_cast<void*>(out.tail + i), tail, sizeof(VtxTail));
    }
}

// Vertices whose attributes are all indices into arrays of three or two floats or RGBA8
// colours (fast 1, 2, 3): per attribute, the index's place in the vertex, and where and how
// much to copy.
struct PlainCopy { const u8* base; u32 stride, at, to, bytes; bool wide; };

// One attribute of n vertices from p into batch: the index's width and the copy's size known
// here, so the loop has no branch.
template <bool Wide, u32 Bytes, size_t To>
static inline void DecodeAttr(const PlainCopy& c, const u8* p, u32 vsize, void* batch, u32 n)
{
    const u8* const base = c.base;
    const size_t stride = c.stride;
    u8* vb = static_cast<u8*>(batch) + c.to;
    p += c.at;
    for (u32 j = 0; j < n; ++j, p += vsize, vb += To) {
        const u32 index = Wide ? ((u32(p[0]) << 8) | p[1]) : u32(p[0]);
        std::memcpy(vb, base + index * stride, Bytes);
    }
}

// n vertices from p into batch (To bytes apart: VtxIn or VtxHead), an attribute at a time;
// returns the bytes after them.
template <size_t To>
static const u8* DecodePlain(const PlainCopy* cp, u32 nsteps, const u8* p, u32 vsize, void* batch, u32 n)
{
    for (u32 k = 0; k < nsteps; ++k) {
        const PlainCopy& c = cp[k];
        switch (c.bytes + (c.wide ? 1 : 0)) {
        case 13: DecodeAttr<true, 12, To>(c, p, vsize, batch, n); break;
        case 12: DecodeAttr<false, 12, To>(c, p, vsize, batch, n); break;
        case 9: DecodeAttr<true, 8, To>(c, p, vsize, batch, n); break;
        case 8: DecodeAttr<false, 8, To>(c, p, vsize, batch, n); break;
        case 5: DecodeAttr<true, 4, To>(c, p, vsize, batch, n); break;
        default: DecodeAttr<false, 4, To>(c, p, vsize, batch, n); break;
        }
    }
    return p + size_t(n) * vsize;
}

static void FetchPlain(const AttrStep* steps, u32 nsteps, const u8* p, u32 count, const VtxSlots& out, bool stream)
{
    PlainCopy cp[GX_VA_MAX_ATTR];
    u32 vsize = 0;
    VtxIn probe;
    for (u32 k = 0; k < nsteps; ++k) {
        const AttrStep& st = steps[k];
        const u32 a = st.attr;
        const u8* to = st.fast == 1 ? reinterpret_cast<u8*>(a == GX_VA_POS ? probe.pos : probe.nrm)
                       : st.fast == 2 ? reinterpret_cast<u8*>(probe.tex[(a - GX_VA_TEX0) & 7])
                       : reinterpret_cast<u8*>(probe.clr[(a - GX_VA_CLR0) & 1]);
        cp[k] = PlainCopy{st.base, st.stride, vsize, u32(to - reinterpret_cast<u8*>(&probe)),
                          st.fast == 1 ? 12u : (st.fast == 2 ? 8u : 4u), st.desc == GX_INDEX16};
        vsize += st.size;
    }
    if (drawShortcuts && !stream && !out.tail) {
        // heads only, kept in this processor's caches: decoded in place over a blank head,
        // with nothing read back
        VtxHead blank;
        std::memset(static_cast<void*>(&blank), 0, sizeof blank);
        blank.pnIdx = u8(g.curPosMtx);
        for (u32 i = 0; i < count; ++i) std::memcpy(static_cast<void*>(out.head + i), &blank, sizeof blank);
        DecodePlain<sizeof(VtxHead)>(cp, nsteps, p, vsize, out.head, count);
        return;
    }
    // Decoded a batch at a time: a vertex is copied on once its pieces' stores have long
    // reached the cache (reading them back at once would stall on the store queue).
    constexpr u32 kBatch = 16;
    VtxIn batch[kBatch];              // every vertex sends the same attributes; the others stay zero
    const u32 used = std::min(count, kBatch);
    for (u32 j = 0; j < used; ++j) {
        std::memset(static_cast<void*>(batch + j), 0, out.tail ? sizeof(VtxIn) : sizeof(VtxHead));
        batch[j].pnIdx = u8(g.curPosMtx);
    }
    for (u32 i0 = 0; i0 < count; i0 += kBatch) {
        const u32 n = std::min(kBatch, count - i0);
        p = DecodePlain<sizeof(VtxIn)>(cp, nsteps, p, vsize, batch, n);
        for (u32 j = 0; j < n; ++j) Keep(out, i0 + j, batch[j], stream);
    }
}

// Decodes `count` vertices (attributes `steps`, of format fmt) from the command bytes at p.
static void FetchVertices(u32 fmt, const AttrStep* steps, u32 nsteps, const u8* p, u32 count, const VtxSlots& out)
{
    const bool stream = GetRasterThreads() > 1;
    // the common form: every attribute an index into a float or RGBA8 array: plain copies
    bool plain = nsteps > 0;
    for (u32 k = 0; k < nsteps; ++k) plain = plain && steps[k].fast && steps[k].base;
    if (plain) {
        FetchPlain(steps, nsteps, p, count, out, stream);
        return;
    }
    VtxIn v;                          // attributes not sent read as zero
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    for (u32 i = 0; i < count; ++i) {
        v.pnIdx = u8(g.curPosMtx);
        for (u32 k = 0; k < nsteps; ++k) {
            const AttrStep& st = steps[k];
            const u32 a = st.attr;
            if (a <= GX_VA_TEX7MTXIDX) {
                if (a == GX_VA_PNMTXIDX) v.pnIdx = *p; else v.texIdx[a - 1] = *p;
                p += 1;
                continue;
            }
            if (st.desc == GX_DIRECT) {
                ReadAttr<true>(fmt, a, p, v);
                p += st.size;
                continue;
            }
            const u32 index = st.desc == GX_INDEX8 ? u32(*p) : ((u32(p[0]) << 8) | p[1]);
            p += st.size;
            if (!st.base) {
                ReportOnce("noarray", "indexed attribute %u has no array (GXSetArray)", a);
                continue;
            }
            const u8* src = st.base + size_t(index) * st.stride;
            switch (st.fast) {
            case 1: std::memcpy(a == GX_VA_POS ? v.pos : v.nrm, src, 12); break;
            case 2: std::memcpy(v.tex[a - GX_VA_TEX0], src, 8); break;
            case 3: std::memcpy(v.clr[a - GX_VA_CLR0], src, 4); break;
            default: ReadAttr<false>(fmt, a, src, v); break;
            }
        }
        Keep(out, i, v, stream);
    }
}

void ExecuteCommands(const u8* data, u32 size, bool fromList)
{
    u32 pos = 0;
    while (pos < size) {
        const u8 op = data[pos];
        if (op == 0x00) {
            // lists end padded with zeros to whole blocks: skipped eight at a time
            ++pos;
            u64 word;
            while (pos + 8 <= size && (std::memcpy(&word, data + pos, 8), word == 0)) pos += 8;
            continue;
        }
        if (op & 0x80) {
            if (pos + 3 > size) { ReportOnce("dltrunc", "display list ends inside a draw command"); return; }
            const u32 count = (u32(data[pos + 1]) << 8) | data[pos + 2];
            const u32 fmt = op & 7;
            pos += 3;
            const double t0 = profiling ? Now() : 0;
            const FormatSteps& fs = StepsFor(fmt);
            const AttrStep* const steps = fs.steps;
            const u32 nsteps = fs.nsteps, present = fs.present;
            const u32 vsize = fs.vsize;     // VertexSize(fmt), from the steps at hand
            if (u64(count) * vsize > size - pos) {
                ReportOnce("dlverts", "draw command 0x%02X needs %u vertex bytes, %u left: dropped", op,
                           count * vsize, size - pos);
                return;
            }
            const VtxSlots slots = AllocVertices(count, (present & kVtxTailMask) != 0);
            FetchVertices(fmt, steps, nsteps, data + pos, count, slots);
            pos += count * vsize;
            GX_TRACE("draw 0x%02X fmt %u verts %u", op & 0xF8, fmt, count);
            DrawPrimitive(op & 0xF8, slots, count, present);
            if (profiling) stats.secVertex += Now() - t0;
            continue;
        }
        switch (op) {
        case 0x48: ++pos; continue;                         // invalidate vertex cache
        case 0x08: pos += 6; continue;                      // command-processor register
        case 0x61: pos += 5; continue;                      // pixel-engine register
        case 0x10: {
            if (pos + 5 > size) return;
            const u32 n = ((u32(data[pos + 1]) << 8) | data[pos + 2]) + 1;
            pos += 5 + 4 * n;
            continue;
        }
        default:
            ReportOnce("dlop", "%s: command 0x%02X not supported at byte %u; rest dropped",
                       fromList ? "GXCallDisplayList" : "GXEnd", op, pos);
            return;
        }
    }
}

} // namespace gx

using namespace gx;

// ---- Vertex formats --------------------------------------------------------------------------
extern "C" void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac)
{
    GX_TRACE("GXSetVtxAttrFmt(%d, %d, %d, %d, %u)", vtxfmt, attr, cnt, type, frac);
    if (u32(vtxfmt) >= 8 || attr < GX_VA_POS || attr > GX_VA_TEX7) {
        ReportOnce("vat", "GXSetVtxAttrFmt: bad format %d or attribute %d", vtxfmt, attr);
        return;
    }
    g.vat[vtxfmt][attr] = VtxAttrFmt{u8(cnt), u8(type), u8(frac & 31), 0};
    MarkVertexFormatDirty();
}

extern "C" void GXClearVtxDesc(void)
{
    GX_TRACE("GXClearVtxDesc()");
    std::memset(g.vcd, 0, sizeof g.vcd);
    MarkVertexFormatDirty();
}

extern "C" void GXSetVtxDesc(GXAttr attr, GXAttrType type)
{
    GX_TRACE("GXSetVtxDesc(%d, %d)", attr, type);
    if (attr > GX_VA_TEX7 || u32(type) > GX_INDEX16) {
        ReportOnce("vcd", "GXSetVtxDesc: bad attribute %d or type %d", attr, type);
        return;
    }
    if (attr <= GX_VA_TEX7MTXIDX && type != GX_NONE && type != GX_DIRECT) {
        ReportOnce("vcdidx", "GXSetVtxDesc: matrix indices are direct only");
        return;
    }
    g.vcd[attr] = u8(type);
    MarkVertexFormatDirty();
}

extern "C" void GXSetArray(GXAttr attr, const void* base, u8 stride)
{
    GX_TRACE("GXSetArray(%d, %u)", attr, stride);
    if (attr > GX_VA_TEX7) { ReportOnce("array", "GXSetArray: bad attribute %d", attr); return; }
    g.arrayBase[attr] = static_cast<const u8*>(base);
    g.arrayStride[attr] = stride;
    MarkVertexFormatDirty();
}

// ---- Immediate drawing -------------------------------------------------------------------------
extern "C" void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts)
{
    GX_TRACE("GXBegin(0x%02X, %d, %u)", type, vtxfmt, nverts);
    if (inBegin) ReportOnce("begin", "GXBegin inside GXBegin: previous primitive dropped");
    if (!inList) immediate.clear();
    inBegin = true;
    beginAt = SinkLen();
    beginExpected = u32(nverts) * VertexSize(u32(vtxfmt) & 7);
    Put8(u8((type & 0xF8) | (vtxfmt & 7)));
    Put16(nverts);
}

extern "C" void GXEnd(void)
{
    GX_TRACE("GXEnd()");
    if (!inBegin) { ReportOnce("end", "GXEnd without GXBegin"); return; }
    inBegin = false;
    const u32 written = SinkLen() - beginAt - 3;
    if (written != beginExpected) {
        ReportOnce("endsize", "GXEnd: %u vertex bytes sent, the formats ask %u: primitive dropped", written,
                   beginExpected);
        ++stats.primitivesDropped;
        if (inList) listLen = beginAt; else immediate.clear();
        return;
    }
    if (!inList) ExecuteCommands(immediate.data(), u32(immediate.size()), false);
}

extern "C" void GXPosition3f32(f32 x, f32 y, f32 z) { PutF32(x); PutF32(y); PutF32(z); }
extern "C" void GXPosition2f32(f32 x, f32 y) { PutF32(x); PutF32(y); }
extern "C" void GXPosition3s16(s16 x, s16 y, s16 z) { Put16(u16(x)); Put16(u16(y)); Put16(u16(z)); }
extern "C" void GXPosition2s16(s16 x, s16 y) { Put16(u16(x)); Put16(u16(y)); }
extern "C" void GXPosition3u8(u8 x, u8 y, u8 z) { Put8(x); Put8(y); Put8(z); }
extern "C" void GXPosition1x8(u8 index) { Put8(index); }
extern "C" void GXPosition1x16(u16 index) { Put16(index); }
extern "C" void GXNormal3f32(f32 x, f32 y, f32 z) { PutF32(x); PutF32(y); PutF32(z); }
extern "C" void GXNormal3s16(s16 x, s16 y, s16 z) { Put16(u16(x)); Put16(u16(y)); Put16(u16(z)); }
extern "C" void GXNormal1x8(u8 index) { Put8(index); }
extern "C" void GXNormal1x16(u16 index) { Put16(index); }
extern "C" void GXColor4u8(u8 r, u8 gg, u8 b, u8 a) { Put8(r); Put8(gg); Put8(b); Put8(a); }
extern "C" void GXColor3u8(u8 r, u8 gg, u8 b) { Put8(r); Put8(gg); Put8(b); }
extern "C" void GXColor1u32(u32 rgba) { Put32(rgba); }
extern "C" void GXColor1x8(u8 index) { Put8(index); }
extern "C" void GXColor1x16(u16 index) { Put16(index); }
extern "C" void GXTexCoord2f32(f32 s, f32 t) { PutF32(s); PutF32(t); }
extern "C" void GXTexCoord1f32(f32 s) { PutF32(s); }
extern "C" void GXTexCoord2s16(s16 s, s16 t) { Put16(u16(s)); Put16(u16(t)); }
extern "C" void GXTexCoord2u16(u16 s, u16 t) { Put16(s); Put16(t); }
extern "C" void GXTexCoord1x8(u8 index) { Put8(index); }
extern "C" void GXTexCoord1x16(u16 index) { Put16(index); }
extern "C" void GXMatrixIndex1x8(u8 index) { Put8(index); }

// ---- Display lists ------------------------------------------------------------------------------
// NOTE: only draw commands are recorded; state setters called while a list is open act at
// once instead of being recorded (no engine list records state).
extern "C" void GXBeginDisplayList(void* list, u32 size)
{
    GX_TRACE("GXBeginDisplayList(%u)", size);
    if (inList) ReportOnce("dlnest", "GXBeginDisplayList inside a display list: the first one is dropped");
    if (inBegin) { ReportOnce("dlbegin", "GXBeginDisplayList inside GXBegin"); inBegin = false; }
    inList = true;
    listBuf = static_cast<u8*>(list);
    listCap = list ? size : 0;
    listLen = 0;
    listOverflow = false;
}

extern "C" u32 GXEndDisplayList(void)
{
    if (!inList) { ReportOnce("dlend", "GXEndDisplayList without GXBeginDisplayList"); return 0; }
    if (inBegin) { ReportOnce("dlopen", "GXEndDisplayList inside GXBegin: primitive dropped"); listLen = beginAt; inBegin = false; }
    inList = false;
    if (listOverflow) {
        std::fprintf(stderr, "GX: display list overflow: more than %u bytes recorded; list dropped\n", listCap);
        GX_TRACE("GXEndDisplayList() = 0 (overflow)");
        return 0;
    }
    while ((listLen & 31) && listLen < listCap) listBuf[listLen++] = 0;
    GX_TRACE("GXEndDisplayList() = %u", listLen);
    return listLen;
}

extern "C" void GXCallDisplayList(const void* list, u32 nbytes)
{
    GX_TRACE("GXCallDisplayList(%u)", nbytes);
    if (inList) { ReportOnce("dlcall", "GXCallDisplayList while recording: not supported, ignored"); return; }
    if (!list) return;
    ++stats.displayLists;
    ExecuteCommands(static_cast<const u8*>(list), nbytes, true);
}

void GXAbortFrameGeometry()
{
    inList = false;
    inBegin = false;
    immediate.clear();
}

void GXHostSetDrawShortcuts(bool on)
{
    FlushRaster();
    drawShortcuts = on;
}
