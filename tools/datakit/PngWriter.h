// PNG pictures (the host's screenshots and the tests' reference pictures): 8 bits per
// channel, RGB or grey. Bytes in memory, for fixtures; empty when built without libpng.
#pragma once
#include <cstdint>
#include <vector>

enum class PngColour { Rgb, Grey };

// width x height pixels, row by row: 3 bytes a pixel for Rgb, 1 for Grey.
std::vector<uint8_t> PngBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                              PngColour colour = PngColour::Rgb);
// The same file with the size in its header changed, its check sum made right again: a
// picture that claims more than it holds.
std::vector<uint8_t> PngWithHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height);
