/*
 * Builds the HOME menu icon texture. HomeIconColour decides each pixel's colour, and TplRgb5a3
 * packs those colours into RGB5A3 texels visited in 4 x 4 tiles. HomeIconTpl wraps that one image
 * with TplBytes.
 */
#include "HomeMenuWriters.h"

TplImageIn TplRgb5a3(uint16_t w, uint16_t h, const std::function<void(int, int, uint8_t[4])>& colour)
{
    TplImageIn img;
    img.width = w;
    img.height = h;
    img.format = 0x5;
    img.data.reserve(size_t(w) * h * 2);
    for (int ty = 0; ty < h; ty += 4)
        for (int tx = 0; tx < w; tx += 4)
            for (int y = ty; y < ty + 4; ++y)
                for (int x = tx; x < tx + 4; ++x) {
                    uint8_t c[4];
                    colour(x, y, c);
                    uint16_t texel;
                    // Full alpha uses the opaque layout with 5 bits per channel: the bar colour
                    // (232, 24, 24) becomes 0x8000 | 29 << 10 | 3 << 5 | 3 = 0xF463, stored F4
                    // then 63.
                    if (c[3] == 255)
                        texel = uint16_t(0x8000 | (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
                    else
                        texel = uint16_t((c[3] >> 5) << 12 | (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
                    img.data.push_back(uint8_t(texel >> 8));
                    img.data.push_back(uint8_t(texel));
                }
    return img;
}

void HomeIconColour(int x, int y, uint8_t rgba[4])
{
    // Doubling keeps pixel centres on integers. The disc's radius is 27 pixels, the rim starts at
    // 23, and the bar reaches 5 pixels either side of the centre line.
    const int dx = 2 * x + 1 - 56, dy = 2 * y + 1 - 56;   // doubled distances from the centre
    const int d2 = dx * dx + dy * dy;
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    if (d2 > 54 * 54) return;                               // outside the disc: transparent
    rgba[3] = 255;
    if (d2 > 46 * 46) {                                     // white rim
        rgba[0] = rgba[1] = rgba[2] = 248;
        return;
    }
    if (dy >= -10 && dy <= 10) {                            // the red bar across
        rgba[0] = 232;
        rgba[1] = 24;
        rgba[2] = 24;
        return;
    }
    rgba[0] = rgba[1] = rgba[2] = 96;                       // grey disc
}

std::vector<uint8_t> HomeIconTpl() { return TplBytes({TplRgb5a3(56, 56, HomeIconColour)}); }
