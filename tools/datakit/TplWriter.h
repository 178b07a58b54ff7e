// Texture palette files: the pictures of the save banner, its icons and the HOME icon.
#pragma once
#include <cstdint>
#include <vector>

struct TplImageIn {
    uint16_t width = 0, height = 0;
    uint32_t format = 0;          // GXTexFmt
    std::vector<uint8_t> data;    // first level, already in the format's tiled layout
};

// The whole file: header, texture table, image headers (clamp wrap, linear filters, one
// level), then each image's data on a 32-byte boundary. No colour tables.
std::vector<uint8_t> TplBytes(const std::vector<TplImageIn>& images);
// An RGB5A3 image of w x h (multiples of 4) filled with one opaque colour (5 bits a channel).
TplImageIn TplSolidRgb5a3(uint16_t w, uint16_t h, uint8_t r, uint8_t g, uint8_t b);
