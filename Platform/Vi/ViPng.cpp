// ViPng.cpp: RGB pictures written as PNG files with libpng.
#include "HostGx.h"
#include <cstdio>
#include <cstring>
#ifdef POMMET_HAVE_PNG
#include <png.h>
#endif

// Writes rgb as 8-bit RGB rows of width * 3 bytes each, top row first, and returns false with one
// stderr line on any failure; a build without libpng only prints that line.
bool VIHostWritePng(const char* path, const u8* rgb, u32 width, u32 height)
{
#ifdef POMMET_HAVE_PNG
    FILE* f = std::fopen(path, "wb");
    if (!f) { std::fprintf(stderr, "VI: cannot write \"%s\"\n", path); return false; }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back to this setjmp when a later call fails, so this one branch handles both a
    // failed setup and an error during writing: it frees whatever was created and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        std::fprintf(stderr, "VI: PNG error while writing \"%s\"\n", path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The row offset is computed in size_t so large pictures do not wrap in u32; for example, row
    // 2 of a 640-wide picture starts at byte 2 * 640 * 3 = 3840.
    for (u32 y = 0; y < height; ++y) png_write_row(png, const_cast<u8*>(rgb + size_t(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose result decides success, because buffered bytes can fail to reach the file only at
    // close.
    const bool ok = std::fclose(f) == 0;
    if (!ok) std::fprintf(stderr, "VI: cannot finish \"%s\"\n", path);
    return ok;
#else
    (void)rgb; (void)width; (void)height;
    std::fprintf(stderr, "VI: cannot write \"%s\": built without libpng\n", path);
    return false;
#endif
}

// Decodes through libpng's simplified API into 8-bit RGB; width and height are set only on
// success, and after a decode failure rgb may already have been resized.
bool VIHostReadPng(const char* path, std::vector<u8>* rgb, u32* width, u32* height)
{
#ifdef POMMET_HAVE_PNG
    png_image image;
    // The simplified API needs a zeroed image with its version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "VI: cannot read \"%s\": %s\n", path, image.message);
        return false;
    }
    // NOTE: the header's size is believed only up to a picture far larger than the screen;
    // a file claiming more would have the whole size allocated before a row is read.
    constexpr png_uint_32 kMaxSide = 8192;
    // The check runs before any allocation; at the 8192 x 8192 limit the buffer is 8192 * 8192 * 3
    // bytes (192 MiB).
    if (image.width > kMaxSide || image.height > kMaxSide) {
        std::fprintf(stderr, "VI: cannot read \"%s\": %ux%u is larger than %ux%u\n", path, (unsigned)image.width,
                     (unsigned)image.height, (unsigned)kMaxSide, (unsigned)kMaxSide);
        png_image_free(&image);
        return false;
    }
    // Setting the format after the header is read makes the decode convert whatever the file holds
    // to 3 bytes per pixel; PNG_IMAGE_SIZE is then width * 3 * height, so 640 x 480 gives 921,600
    // bytes.
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) {
        std::fprintf(stderr, "VI: cannot decode \"%s\": %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
#else
    (void)rgb; (void)width; (void)height;
    std::fprintf(stderr, "VI: cannot read \"%s\": built without libpng\n", path);
    return false;
#endif
}
