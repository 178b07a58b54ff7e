// GxTexture.cpp: texture and palette objects, the tiled texel formats and a cache of
// decoded textures. A decoded texture is trusted until GXInitTexObj names its memory again,
// GXInvalidateTexAll runs or a GXCopyTex writes over it; it is then checked against a hash
// of its bytes and decoded again only when they changed.
#include "GxInternal.h"
#include <memory>
#include <unordered_map>

namespace gx {

// Decodes the tiled texel formats into 32-bit RGBA texels, with red in the low byte and alpha in
// the high byte, and keeps decoded textures in a cache keyed by image address, format, size, level
// count and palette hash. PrepareSampler is the path from a loaded texture object to a Sampler: it
// looks the key up, decodes on a miss, and re-hashes the source bytes of an entry marked suspect,
// decoding again only when the hash changed. InvalidateTextureRange marks entries suspect.
// GXLoadTlut decodes and hashes a palette slot, so a changed palette yields a different key.
// TrimTextureCache drops the whole cache once decoded texels pass 256 MiB.
static inline u16 BE16(const u8* p) { return u16((p[0] << 8) | p[1]); }
// Red sits in bits 0..7 and alpha in bits 24..31, so on a little-endian host the bytes in memory
// read R, G, B, A.
static inline u32 RGBA(u32 r, u32 g2, u32 b, u32 a) { return r | (g2 << 8) | (b << 16) | (a << 24); }
// Widens 5 bits to 8 by repeating the top bits into the low ones: 31 gives 248|7 = 255, 16 gives
// 128|4 = 132, and 0 stays 0.
static inline u32 X5(u32 v) { return (v << 3) | (v >> 2); }
// Widens 6 bits to 8 the same way: 63 gives 252|3 = 255.
static inline u32 X6(u32 v) { return (v << 2) | (v >> 4); }

// Red is in bits 15..11, green in 10..5 and blue in 4..0, and the result is always opaque; 0xF800
// gives pure red with alpha 255.
static inline u32 From565(u16 v) { return RGBA(X5(v >> 11), X6((v >> 5) & 63), X5(v & 31), 255); }
static inline u32 From5A3(u16 v)
{
    // With the top bit set, the value is RGB555 and opaque.
    if (v & 0x8000) return RGBA(X5((v >> 10) & 31), X5((v >> 5) & 31), X5(v & 31), 255);
    // With the top bit clear, a 3-bit alpha comes first, then 4 bits each of red, green and blue;
    // multiplying a 4-bit value by 17 maps 15 to 255.
    const u32 a = (v >> 12) & 7;
    // The 3-bit alpha is widened by repeating its bits: 7 gives 224|28|3 = 255, and 4 gives
    // 128|16|2 = 146.
    return RGBA(((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17, (a << 5) | (a << 2) | (a >> 1));
}

u32 DecodeTlutEntry(u32 fmt, u16 v)
{
    // IA8 keeps alpha in the high byte and intensity in the low byte; every format other than IA8
    // and RGB565 is read as 5A3.
    switch (fmt) {
    case GX_TL_IA8: return RGBA(v & 255, v & 255, v & 255, v >> 8);
    case GX_TL_RGB565: return From565(v);
    default: return From5A3(v);
    }
}

// Gives the block in which each format is tiled. The 4-bit formats use 8x8 blocks in 32 bytes, the
// 8-bit formats 8x4, and the 16-bit formats 4x4. RGBA8 and Z24X8 use 4x4 blocks in 64 bytes, made
// of two 32-byte halves.
static void BlockDims(u32 fmt, u32& bw, u32& bh, u32& bytes)
{
    bytes = 32;
    switch (fmt) {
    case GX_TF_I4: case GX_TF_C4: case GX_TF_CMPR: bw = 8; bh = 8; break;
    case GX_TF_I8: case GX_TF_IA4: case GX_TF_C8: bw = 8; bh = 4; break;
    case GX_TF_RGBA8: case GX_TF_Z24X8: bw = 4; bh = 4; bytes = 64; break;
    default: bw = 4; bh = 4; break;     // IA8, RGB565, RGB5A3, C14X2, Z16
    }
}

u32 TextureLevelSize(u32 fmt, u32 w, u32 h)
{
    u32 bw, bh, bytes;
    BlockDims(fmt, bw, bh, bytes);
    // Counts whole blocks, rounded up, so every result is a multiple of 32 bytes; for example, I4
    // at 10x6 is 2 x 1 blocks of 32 bytes, which is 64.
    return ((w + bw - 1) / bw) * ((h + bh - 1) / bh) * bytes;
}

static void DecodeCmprBlock(const u8* p, u32* out4x4)
{
    // An 8-byte CMPR sub-block holds two big-endian 565 endpoints, then four bytes of 2-bit
    // indices, one byte per row.
    const u16 c0 = BE16(p), c1 = BE16(p + 2);
    u32 pal[4];
    const u32 r0 = X5(c0 >> 11), g0 = X6((c0 >> 5) & 63), b0 = X5(c0 & 31);
    const u32 r1 = X5(c1 >> 11), g1 = X6((c1 >> 5) & 63), b1 = X5(c1 & 31);
    pal[0] = RGBA(r0, g0, b0, 255);
    pal[1] = RGBA(r1, g1, b1, 255);
    // The order of the endpoints chooses the mode: c0 > c1 gives four opaque colours, and
    // otherwise the block has three colours plus a transparent one.
    if (c0 > c1) {
        // the thirds are taken as 3/8 and 5/8, as the processor's decoder does
        auto third = [](s32 a, s32 b) { const s32 d = b - a; return (d >> 1) - (d >> 3); };
        // With arithmetic shifts, d/2 - d/8 is about 3d/8. For r0 = 0 and r1 = 255, d = 255 gives
        // 127 - 31 = 96, so pal[2] = 96 and pal[3] = 255 - 96 = 159.
        const s32 dr = third(s32(r0), s32(r1)), dg = third(s32(g0), s32(g1)), db = third(s32(b0), s32(b1));
        pal[2] = RGBA(u32(s32(r0) + dr), u32(s32(g0) + dg), u32(s32(b0) + db), 255);
        pal[3] = RGBA(u32(s32(r1) - dr), u32(s32(g1) - dg), u32(s32(b1) - db), 255);
    } else {
        pal[2] = RGBA((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, 255);
        pal[3] = pal[2] & 0x00FFFFFFu;     // transparent
    }
    for (int y = 0; y < 4; ++y) {
        const u8 row = p[4 + y];
        // The leftmost texel of a row is in the top two bits: x = 0 shifts by 6.
        for (int x = 0; x < 4; ++x) out4x4[y * 4 + x] = pal[(row >> (6 - 2 * x)) & 3];
    }
}

// Walks the blocks in row-major order, advancing src by a whole block each time, including the
// partial blocks at the right and bottom edges. Each block is decoded into block[] as bw x bh
// texels in row-major order, then copied into out with the parts past w or h dropped. src must
// hold TextureLevelSize bytes and out must hold w*h texels; tlut is read only for C4 and C8.
void DecodeTexture(const u8* src, u32 fmt, s32 w, s32 h, const u32* tlut, u32* out)
{
    u32 bw, bh, bytes;
    BlockDims(fmt, bw, bh, bytes);
    const s32 bx = s32((u32(w) + bw - 1) / bw), by = s32((u32(h) + bh - 1) / bh);
    for (s32 ty = 0; ty < by; ++ty) {
        for (s32 tx = 0; tx < bx; ++tx, src += bytes) {
            u32 block[64];
            switch (fmt) {
            case GX_TF_I4:
                // Each byte holds two texels, the high nibble first, and the intensity is used for
                // alpha as well.
                for (int i = 0; i < 64; ++i) { const u32 v = ((src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15) * 17; block[i] = RGBA(v, v, v, v); }
                break;
            case GX_TF_I8:
                for (int i = 0; i < 32; ++i) block[i] = RGBA(src[i], src[i], src[i], src[i]);
                break;
            case GX_TF_IA4:
                // In IA4 the high nibble is alpha and the low nibble is intensity.
                for (int i = 0; i < 32; ++i) { const u32 a = (src[i] >> 4) * 17, v = (src[i] & 15) * 17; block[i] = RGBA(v, v, v, a); }
                break;
            case GX_TF_IA8:
                // In IA8 the first byte of each pair is alpha and the second is intensity.
                for (int i = 0; i < 16; ++i) block[i] = RGBA(src[2 * i + 1], src[2 * i + 1], src[2 * i + 1], src[2 * i]);
                break;
            case GX_TF_RGB565:
                for (int i = 0; i < 16; ++i) block[i] = From565(BE16(src + 2 * i));
                break;
            case GX_TF_RGB5A3:
                for (int i = 0; i < 16; ++i) block[i] = From5A3(BE16(src + 2 * i));
                break;
            case GX_TF_RGBA8:
                // The first 32 bytes hold alpha and red pairs and the next 32 hold green and blue
                // pairs, 16 texels each.
                for (int i = 0; i < 16; ++i) block[i] = RGBA(src[2 * i + 1], src[32 + 2 * i], src[32 + 2 * i + 1], src[2 * i]);
                break;
            case GX_TF_Z24X8:
                // Z24X8 is decoded with the same byte arrangement as RGBA8.
                for (int i = 0; i < 16; ++i) block[i] = RGBA(src[2 * i + 1], src[32 + 2 * i], src[32 + 2 * i + 1], src[2 * i]);
                break;
            case GX_TF_C4:
                // Indexes the decoded palette; PrepareSampler passes a 256-entry array, so any
                // 4-bit or 8-bit index is within it.
                for (int i = 0; i < 64; ++i) block[i] = tlut[(src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15];
                break;
            case GX_TF_C8:
                for (int i = 0; i < 32; ++i) block[i] = tlut[src[i]];
                break;
            case GX_TF_CMPR:
                // The four 4x4 sub-blocks come in the order top-left, top-right, bottom-left,
                // bottom-right: sb & 1 picks the column half and sb >> 1 picks the row half.
                for (int sb = 0; sb < 4; ++sb) {
                    u32 sub[16];
                    DecodeCmprBlock(src + 8 * sb, sub);
                    const int ox = (sb & 1) * 4, oy = (sb >> 1) * 4;
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 4; ++x) block[(oy + y) * 8 + ox + x] = sub[y * 4 + x];
                }
                break;
            default:
                // Other formats come out as transparent black; PrepareSampler never gets here
                // because it first checks FormatKnown.
                for (int i = 0; i < 64; ++i) block[i] = 0;
                break;
            }
            for (u32 y = 0; y < bh; ++y) {
                const s32 py = ty * s32(bh) + s32(y);
                // A block row below the image ends the copy for that block; texels past the right
                // edge are skipped one by one.
                if (py >= h) break;
                for (u32 x = 0; x < bw; ++x) {
                    const s32 px = tx * s32(bw) + s32(x);
                    if (px < w) out[size_t(py) * w + px] = block[y * bw + x];
                }
            }
        }
    }
}

static bool FormatKnown(u32 fmt)
{
    // Lists the formats DecodeTexture has a case for; PrepareSampler refuses any other format
    // before decoding.
    switch (fmt) {
    case GX_TF_I4: case GX_TF_I8: case GX_TF_IA4: case GX_TF_IA8: case GX_TF_RGB565: case GX_TF_RGB5A3:
    case GX_TF_RGBA8: case GX_TF_C4: case GX_TF_C8: case GX_TF_CMPR: case GX_TF_Z24X8: return true;
    default: return false;
    }
}

// Four words at a time in four independent chains, folded at the end: textures marked
// suspect each frame are hashed again in full, and one chain waits on each multiply.
static u64 HashBytes(const u8* p, size_t n)
{
    // The seed is mixed with the length n, so inputs of different lengths start from different
    // states.
    u64 h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    if (n >= 32) {
        u64 c[4] = {h, h ^ 0x632BE59BD9B4E019ull, h ^ 0x85EBCA77C2B2AE63ull, h ^ 0xC2B2AE3D27D4EB4Full};
        // Each 32-byte step feeds one 8-byte word to each of the four chains; memcpy reads words
        // that may not be aligned.
        for (; i + 32 <= n; i += 32)
            for (int k = 0; k < 4; ++k) {
                u64 v;
                std::memcpy(&v, p + i + 8 * k, 8);
                c[k] = (c[k] ^ v) * 0x100000001B3ull;
                c[k] ^= c[k] >> 29;
            }
        for (int k = 0; k < 4; ++k) {
            h = (h ^ c[k]) * 0x100000001B3ull;
            h ^= h >> 29;
        }
    }
    // What is left after the 32-byte steps goes through h one word and then one byte at a time: n
    // = 45 gives one 32-byte step, one word (bytes 32..39) and five single bytes.
    for (; i + 8 <= n; i += 8) {
        u64 v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

struct CacheKey {
    // Keys are compared with memcmp and hashed as raw bytes, so two equal keys must match in every
    // byte; PrepareSampler sets pad and tlutHash to zero before filling them in.
    const void* image; u32 fmt, w, h, levels; u32 pad; u64 tlutHash;
    bool operator==(const CacheKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
struct CacheKeyHash {
    size_t operator()(const CacheKey& k) const { return size_t(HashBytes(reinterpret_cast<const u8*>(&k), sizeof k)); }
};
struct CacheEntry {
    // Holds all levels back to back; img.level[l].texels point into this vector, so any
    // reallocation must be followed by setting those pointers again, as Decode does.
    std::vector<u32> texels;
    TexImage img;
    u64 srcHash;
    // The span of source bytes the decode read, used both for overlap tests and for re-hashing.
    size_t srcBytes;
    bool suspect;
};

// Entries are held through unique_ptr, so a Sampler's pointer to img stays valid while the map
// rehashes.
static std::unordered_map<CacheKey, std::unique_ptr<CacheEntry>, CacheKeyHash> cache;
// Grows when an entry is inserted, at 4 bytes per decoded texel, and is reset only by
// TrimTextureCache.
static size_t cacheBytes = 0;

void InvalidateTextureRange(const void* begin, size_t bytes)
{
    const u8* b = static_cast<const u8*>(begin);
    for (auto& [key, e] : cache) {
        const u8* s = static_cast<const u8*>(key.image);
        // A null begin marks every entry. Otherwise the two half-open ranges are tested for
        // overlap: GXInitTexObj passes 1 byte at the image address, which marks any entry whose
        // source span contains that address.
        if (!begin || (s < b + bytes && b < s + e->srcBytes)) e->suspect = true;
    }
    MarkPixelStateDirty();
}

static void Decode(const CacheKey& key, CacheEntry& e, const u32* tlut)
{
    size_t total = 0;
    // The level sizes halve with a floor of 1: a 64x32 texture with 3 levels has 2048 + 512 + 128
    // = 2688 texels.
    for (u32 l = 0; l < key.levels; ++l) {
        const u32 w = std::max(1u, key.w >> l), h = std::max(1u, key.h >> l);
        total += size_t(w) * h;
    }
    // assign may reallocate texels, so the level pointers are set only after every level has been
    // written.
    e.texels.assign(total, 0);
    const u8* src = static_cast<const u8*>(key.image);
    size_t at = 0, srcAt = 0;
    for (u32 l = 0; l < key.levels; ++l) {
        const u32 w = std::max(1u, key.w >> l), h = std::max(1u, key.h >> l);
        DecodeTexture(src + srcAt, key.fmt, s32(w), s32(h), tlut, e.texels.data() + at);
        e.img.level[l] = TexLevel{nullptr, s32(w), s32(h)};
        at += size_t(w) * h;
        // Levels are read back to back in the source, each one TextureLevelSize bytes long.
        srcAt += TextureLevelSize(key.fmt, w, h);
    }
    at = 0;
    for (u32 l = 0; l < key.levels; ++l) {
        e.img.level[l].texels = e.texels.data() + at;
        at += size_t(e.img.level[l].w) * e.img.level[l].h;
    }
    e.img.levels = s32(key.levels);
    e.srcBytes = srcAt;
    // The hash covers exactly the bytes decoded, which is the span that a later check against
    // suspect entries hashes again.
    e.srcHash = HashBytes(src, srcAt);
    e.suspect = false;
}

// Called before a new snapshot samples anything, so no snapshot in use keeps a freed entry.
void TrimTextureCache()
{
    // Above 256 MiB of decoded texels, the whole cache is dropped at once; FlushRaster first lets
    // queued triangles finish reading the texels.
    if (cacheBytes <= (size_t(256) << 20)) return;
    FlushRaster();
    cache.clear();
    cacheBytes = 0;
}

// Relies on the filter enum placing every mip filter at or above GX_NEAR_MIP_NEAR.
static bool IsMipFilter(u32 f) { return f >= GX_NEAR_MIP_NEAR; }

bool PrepareSampler(u32 map, Sampler* out)
{
    // Returns false, with no Sampler written, for a bad map, a map that was never loaded, a null
    // image, a zero size or an unknown format.
    if (map >= 8 || !g.texMapLoaded[map]) return false;
    const GXTexObj& o = g.texMap[map];
    if (!o.image || !o.width || !o.height) return false;
    if (!FormatKnown(o.format)) {
        ReportOnce("texfmt", "texture format 0x%X not supported", o.format);
        return false;
    }
    u32 levels = 1;
    if (o.mipmap && IsMipFilter(o.minFilter)) {
        u32 maxLevels = 1;
        // Counts the levels down to 1x1 from the larger side: 256x64 gives the sizes 256 through 1
        // along that side, which is 9 levels.
        for (u32 s = std::max<u32>(o.width, o.height); s > 1; s >>= 1) ++maxLevels;
        const f32 ml = o.maxLod < 0 ? 0 : o.maxLod;
        // maxLod is rounded up and one is added: 2.3 gives u32(3.299) + 1 = 4 levels, while 0, or
        // any negative value, gives 1 level. The count is capped at 11.
        levels = std::min<u32>(maxLevels, u32(ml + 0.999f) + 1);
        levels = std::min<u32>(levels, 11);
    }
    CacheKey key{o.image, o.format, o.width, o.height, levels, 0, 0};
    const u32* tlut = nullptr;
    if (o.format == GX_TF_C4 || o.format == GX_TF_C8) {
        const Tlut& t = g.tlut[o.tlutName & 15];
        // The palette's decoded-content hash and its format are part of the key, so loading
        // different entries into a slot selects a different cache entry; & 15 keeps the slot index
        // within the 16 slots.
        key.tlutHash = t.hash ^ (u64(t.fmt) << 60) ^ 1;
        tlut = t.rgba;
    }
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto e = std::make_unique<CacheEntry>();
        Decode(key, *e, tlut);
        cacheBytes += e->texels.size() * 4;
        it = cache.emplace(key, std::move(e)).first;
    } else if (it->second->suspect) {
        CacheEntry& e = *it->second;
        // An entry whose source bytes hash the same is used as it is; otherwise it is decoded
        // again in place, so its img address stays the same.
        if (HashBytes(static_cast<const u8*>(key.image), e.srcBytes) != e.srcHash) {
            FlushRaster();              // queued triangles may still read the old texels
            Decode(key, e, tlut);
        }
        e.suspect = false;
    }
    Sampler s{};
    s.img = &it->second->img;
    s.wrapS = o.wrapS; s.wrapT = o.wrapT;
    s.minFilter = o.minFilter; s.magFilter = o.magFilter;
    s.minLod = o.minLod; s.maxLod = o.maxLod; s.lodBias = o.lodBias;
    s.mip = levels > 1;
    // The filter a mip filter uses within one level: LIN_MIP_NEAR and LIN_MIP_LIN give LINEAR, and
    // the other mip filters give NEAR.
    const u32 minBase = IsMipFilter(o.minFilter) ? ((o.minFilter == GX_LIN_MIP_NEAR || o.minFilter == GX_LIN_MIP_LIN) ? u32(GX_LINEAR) : u32(GX_NEAR)) : u32(o.minFilter);
    // The LOD is needed to walk mip levels, or to choose between minifying and magnifying when the
    // two filters differ.
    s.needLod = s.mip || minBase != o.magFilter;
    // With only one level, a mip filter is replaced by its filter within a level.
    if (!s.mip && IsMipFilter(s.minFilter)) s.minFilter = u8(minBase);
    *out = s;
    return true;
}

} // namespace gx

using namespace gx;

extern "C" void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format,
                             GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap)
{
    // Every field not set below starts at zero, including ci, tlutName, minLod and lodBias.
    std::memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = u8(wrapS);
    obj->wrapT = u8(wrapT);
    obj->mipmap = mipmap ? 1 : 0;
    // The default filters are linear; a mipmapped object also gets the full mip filter and a
    // maxLod of 10.
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    obj->maxLod = mipmap ? 10.0f : 0.0f;
    obj->edgeLod = 1;
    // A (re)initialised object may describe new bytes at an old address.
    if (image) InvalidateTextureRange(image, 1);
}

extern "C" void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format,
                               GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName)
{
    GXInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    // Set after GXInitTexObj, which zeroes the whole object.
    obj->ci = 1;
    obj->tlutName = tlutName;
    if (format == GX_TF_C14X2) ReportOnce("c14", "GXInitTexObjCI: C14X2 is not supported");
}

extern "C" void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod,
                                f32 lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso)
{
    obj->minFilter = u8(minFilt);
    // The magnification filter can only be LINEAR or NEAR; any other value becomes NEAR.
    obj->magFilter = u8(magFilt == GX_LINEAR ? GX_LINEAR : GX_NEAR);
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = doEdgeLod;
    obj->maxAniso = u8(maxAniso);
}

extern "C" void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t)
{
    obj->wrapS = u8(s);
    obj->wrapT = u8(t);
}

extern "C" void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName) { obj->tlutName = tlutName; }

extern "C" void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id)
{
    GX_TRACE("GXLoadTexObj(%ux%u fmt 0x%X, %d)", obj->width, obj->height, obj->format, id);
    if (u32(id) >= 8) { ReportOnce("loadtex", "GXLoadTexObj: bad map %d", id); return; }
    // The object is copied by value, so later changes to the caller's object take effect only
    // after it is loaded again.
    g.texMap[id] = *obj;
    g.texMapLoaded[id] = 1;
    MarkPixelStateDirty();
}

extern "C" void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, u16 nEntries)
{
    // Only the pointer is kept; the palette bytes are read when GXLoadTlut runs.
    obj->data = lut;
    obj->format = format;
    obj->entries = nEntries;
    obj->pad = 0;
}

extern "C" void GXLoadTlut(const GXTlutObj* obj, u32 tlutName)
{
    GX_TRACE("GXLoadTlut(%u, %u)", obj->entries, tlutName);
    if (tlutName >= 16) { ReportOnce("tlutname", "GXLoadTlut: bad palette slot %u", tlutName); return; }
    u32 n = obj->entries;
    if (n > 256) { ReportOnce("tlutsize", "GXLoadTlut: %u entries, only 256 kept", n); n = 256; }
    Tlut& t = g.tlut[tlutName];
    t.fmt = obj->format;
    t.n = n;
    const u8* p = static_cast<const u8*>(obj->data);
    // Entries are big-endian 16-bit values. All 256 slots are written, and those past n, or every
    // slot when data is null, become zero, so stale entries never reach the hash.
    for (u32 i = 0; i < 256; ++i) t.rgba[i] = (p && i < n) ? DecodeTlutEntry(t.fmt, BE16(p + 2 * i)) : 0;
    // Hashing the decoded array gives PrepareSampler a key part that changes whenever the
    // palette's content or format changes.
    t.hash = HashBytes(reinterpret_cast<const u8*>(t.rgba), sizeof t.rgba);
    MarkPixelStateDirty();
}

extern "C" u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod)
{
    // Without mipmaps, the size is that of the single level.
    if (!mipmap) return TextureLevelSize(format, width, height);
    u32 total = 0, w = width, h = height;
    for (u32 l = 0; l < maxLod; ++l) {
        // Sums maxLod levels, each rounded up to 32 bytes, and stops after a 1x1 level: I8 at 8x8
        // with maxLod 3 gives 64 + 32 + 32 = 128.
        total += (TextureLevelSize(format, w, h) + 31) & ~31u;
        if (w == 1 && h == 1) break;
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
    }
    return total;
}
