/*
 * Lays out a texture file of one or more images as big-endian bytes. TplBytes first places the
 * header, the image table and the fixed-size image headers back to back, then each image's data on
 * a 32-byte boundary. Only after that does it fill a zeroed buffer, so any field it does not write
 * stays 0. TplSolidRgb5a3 produces an image for TplBytes to take.
 */
#include "TplWriter.h"
#include <algorithm>
#include <cstddef>

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}
// Rounds up to a multiple of 32: 20 gives 32, and 64 stays 64.
size_t Align32(size_t v) { return (v + 31) & ~size_t(31); }

} // namespace

std::vector<uint8_t> TplBytes(const std::vector<TplImageIn>& images)
{
    constexpr size_t kHead = 12, kEntry = 8, kImageHead = 36;
    const size_t count = images.size();
    // With one image, the table ends at 20, its header spans 20 to 56, and its data starts at 64.
    size_t at = kHead + count * kEntry;
    std::vector<size_t> heads(count), datas(count);
    for (size_t i = 0; i < count; ++i) {
        heads[i] = at;
        at += kImageHead;
    }
    for (size_t i = 0; i < count; ++i) {
        at = Align32(at);
        datas[i] = at;
        at += images[i].data.size();
    }
    // The file length is itself padded to 32 bytes, with zeros.
    std::vector<uint8_t> out(Align32(at), 0);
    Put32(out, 0, 0x0020AF30);
    Put32(out, 4, uint32_t(count));
    Put32(out, 8, uint32_t(kHead));
    for (size_t i = 0; i < count; ++i) {
        const TplImageIn& img = images[i];
        Put32(out, kHead + i * kEntry, uint32_t(heads[i]));
        Put32(out, kHead + i * kEntry + 4, 0);
        const size_t h = heads[i];
        Put16(out, h, img.height);
        Put16(out, h + 2, img.width);
        Put32(out, h + 4, img.format);
        Put32(out, h + 8, uint32_t(datas[i]));
        // wrap s, wrap t: clamp (0); min and mag filters: linear (1); bias 0; one level
        Put32(out, h + 20, 1);
        Put32(out, h + 24, 1);
        std::copy(img.data.begin(), img.data.end(), out.begin() + std::ptrdiff_t(datas[i]));
    }
    return out;
}

TplImageIn TplSolidRgb5a3(uint16_t w, uint16_t h, uint8_t r, uint8_t g, uint8_t b)
{
    // opaque RGB5A3 texels: top bit set, then 5 bits per channel
    const uint16_t texel = uint16_t(0x8000 | (r & 31) << 10 | (g & 31) << 5 | (b & 31));
    TplImageIn img;
    img.width = w;
    img.height = h;
    img.format = 0x5;
    // Two bytes per texel, high byte first; since every texel is alike, the tiled order needs no
    // handling. Channels keep only their low 5 bits, so 40 becomes 8.
    img.data.resize(size_t(w) * h * 2);
    for (size_t i = 0; i < img.data.size(); i += 2) {
        img.data[i] = uint8_t(texel >> 8);
        img.data[i + 1] = uint8_t(texel);
    }
    return img;
}
