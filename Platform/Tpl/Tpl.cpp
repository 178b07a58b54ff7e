/*
 * Checks and reads a texture palette file held in memory, whose numbers are all big-endian.
 * TPLBind checks the magic, checks that the entry table lies inside the file, and checks that
 * every texture's header and pixel data fit and use a known format; only then does it fill the
 * palette. TPLGetImage later reads a texture's first level again from the same bytes, so the file
 * must stay in place while the palette is in use.
 */
#include "Tpl.h"
#include "Gx.h"
#include "Os.h"

namespace {

constexpr u32 kMagic = 0x0020AF30;
constexpr u32 kHeadSize = 12;
constexpr u32 kEntrySize = 8;       // image header offset, palette header offset
constexpr u32 kImageHeadSize = 36;

u32 Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
u16 Be16(const u8* p) { return u16(p[0] << 8 | p[1]); }

// The texture formats a palette file holds; the depth formats are copies' only.
bool KnownFormat(u32 f)
{
    switch (f) {
    case GX_TF_I4: case GX_TF_I8: case GX_TF_IA4: case GX_TF_IA8: case GX_TF_RGB565:
    case GX_TF_RGB5A3: case GX_TF_RGBA8: case GX_TF_C4: case GX_TF_C8: case GX_TF_C14X2:
    case GX_TF_CMPR:
        return true;
    default:
        return false;
    }
}

// Written as size <= fileSize - offset so that offset + size cannot wrap: offset 0xFFFFFFF0 with
// size 0x20 fails.
bool Fits(u32 offset, u32 size, u32 fileSize) { return offset <= fileSize && size <= fileSize - offset; }

// The first level of texture i, checked against the file; false when it does not fit.
bool ReadImage(const u8* file, u32 fileSize, u32 tableOffset, u32 i, TPLImage* out)
{
    const u32 head = Be32(file + tableOffset + i * kEntrySize);
    if (!Fits(head, kImageHeadSize, fileSize)) return false;
    const u8* h = file + head;
    TPLImage img;
    img.height = Be16(h);
    img.width = Be16(h + 2);
    img.format = Be32(h + 4);
    const u32 dataOffset = Be32(h + 8);
    if (img.width == 0 || img.height == 0 || !KnownFormat(img.format)) return false;
    // The size of one level without mipmaps, taken from the width, height and format.
    img.size = GXGetTexBufferSize(img.width, img.height, img.format, GX_FALSE, 0);
    if (img.size == 0 || !Fits(dataOffset, img.size, fileSize)) return false;
    img.data = file + dataOffset;
    if (out) *out = img;
    return true;
}

} // namespace

BOOL TPLBind(TPLPalette* palette, const void* file, u32 fileSize)
{
    *palette = TPLPalette{0, nullptr, 0};
    const u8* bytes = static_cast<const u8*>(file);
    // The palette was emptied first, so after each failure it holds no textures.
    if (!bytes || fileSize < kHeadSize || Be32(bytes) != kMagic) {
        OSReport("TPLBind : not a texture palette file\n");
        return 0;
    }
    const u32 count = Be32(bytes + 4), table = Be32(bytes + 8);
    // count is bounded before count * kEntrySize is formed, so the product cannot wrap; a
    // 1000-byte file allows at most 123 entries.
    if (count > (fileSize - kHeadSize) / kEntrySize || !Fits(table, count * kEntrySize, fileSize)) {
        OSReport("TPLBind : the texture table runs past the file (%u textures)\n", count);
        return 0;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!ReadImage(bytes, fileSize, table, i, nullptr)) {
            OSReport("TPLBind : texture %u runs past the file or has an unknown format\n", i);
            return 0;
        }
    }
    *palette = TPLPalette{count, bytes, fileSize};
    return 1;
}

u32 TPLGetCount(const TPLPalette* palette) { return palette ? palette->numDescriptors : 0; }

BOOL TPLGetImage(const TPLPalette* palette, u32 index, TPLImage* out)
{
    if (!palette || !palette->file || index >= palette->numDescriptors) return 0;
    // The table offset is read again from the header, which TPLBind has already checked.
    return ReadImage(palette->file, palette->fileSize, Be32(palette->file + 8), index, out) ? 1 : 0;
}
