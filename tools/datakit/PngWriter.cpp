/*
 * Encodes 8-bit RGB or grey rows to a PNG in memory through libpng, whose write callback collects
 * the output in a vector. It can also rewrite the IHDR width and height of a finished file and
 * recompute that chunk's CRC, so the header no longer matches the image data.
 */
#include "PngWriter.h"
#ifdef POMMET_HAVE_PNG
#include <png.h>
#endif

namespace {

#ifdef POMMET_HAVE_PNG
// The io pointer is the output vector registered in PngBytes, and every block libpng emits is
// appended to it.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
#endif

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // This is bitwise CRC-32 as PNG chunks use it. 0u - (crc & 1u) is all ones when the low
        // bit is set, so the polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace

std::vector<uint8_t> PngBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels, PngColour colour)
{
    std::vector<uint8_t> out;
#ifdef POMMET_HAVE_PNG
    const uint32_t channels = colour == PngColour::Rgb ? 3 : 1;
    // Too few pixels, or any libpng error (a longjmp back to the setjmp), gives an empty vector
    // rather than a partial file.
    if (pixels.size() < size_t(width) * height * channels) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, width, height, 8, colour == PngColour::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<uint8_t*>(pixels.data() + size_t(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
#else
    (void)width; (void)height; (void)pixels; (void)colour;
#endif
    return out;
}

std::vector<uint8_t> PngWithHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // The signature (8 bytes), then IHDR: length (4), type (4), width, height ..., CRC.
    if (png.size() < 33) return png;
    PutU32(&png[16], width);
    PutU32(&png[20], height);
    // The IHDR CRC covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored at
    // 29 to 32.
    PutU32(&png[29], Crc32(&png[12], 17));
    return png;
}
