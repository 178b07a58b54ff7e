/*
 * Builds the sample's render resources in memory and returns them as a list of records. Procedural
 * images become bitmaps, and materials refer to those bitmaps by name. The list ends up as a sky
 * box warp, a stone material and a 24-bit picture. Each bitmap is pushed before the material that
 * names it.
 */
#include "SampleSet.h"
#include "RenderWriters.h"

std::vector<SceneRecord> MakeSampleRender()
{
    std::vector<SceneRecord> records;
    // The returned reference points into the vector and stays valid only until the next push_back.
    // Each call's payload is therefore written in the same statement that creates it.
    auto record = [&records](const std::string& cls, const std::string& name) -> PayloadWriter& {
        records.push_back({cls, name, {}});
        return records.back().payload;
    };
    // Fills a w x h image in row-major order, at index y * w + x, calling colour once per pixel.
    auto image = [](int32_t w, int32_t h, auto colour) {
        std::vector<RenderRgba> rows(size_t(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) rows[size_t(y) * w + x] = colour(x, y);
        return rows;
    };

    // Sky: sides fade from deep blue at the top to a pale horizon with two cloud bands;
    // the top is plain blue, the ground green with a darker grid.
    const std::vector<RenderRgba> side = image(64, 64, [](int32_t x, int32_t y) {
        // With y in 0..63, t tops out at 252, which keeps every channel within a byte. For
        // example, y = 63 gives {198, 228, 249}.
        const int t = y * 4;   // 0 at the top, 252 at the horizon
        RenderRgba c{uint8_t(40 + t * 160 / 255), uint8_t(90 + t * 140 / 255), uint8_t(200 + t * 50 / 255), 255};
        // The upper band covers rows 21 to 25, in two of every three 8-pixel runs. The lower band
        // covers rows 37 to 39, in one of every four 6-pixel runs.
        const bool cloud = (y > 20 && y < 26 && (x / 8) % 3 != 0) || (y > 36 && y < 40 && (x / 6) % 4 == 1);
        if (cloud) c = {245, 245, 250, 255};
        return c;
    });
    const std::vector<RenderRgba> top = image(32, 32, [](int32_t, int32_t) { return RenderRgba{40, 90, 200, 255}; });
    const std::vector<RenderRgba> ground = image(32, 32, [](int32_t x, int32_t y) {
        // The dark lines fall on every x or y divisible by 8, so at 0, 8, 16 and 24.
        return (x % 8 == 0 || y % 8 == 0) ? RenderRgba{40, 110, 40, 255} : RenderRgba{70, 160, 60, 255};
    });
    WriteBitmap(record("Bitmap", "SampleSkySideBitmap"), "SampleSkySideBitmap", MakeBitmap(BITMAP_RGB565, 64, 64, side));
    WriteBitmap(record("Bitmap", "SampleSkyTopBitmap"), "SampleSkyTopBitmap", MakeBitmap(BITMAP_RGB565, 32, 32, top));
    WriteBitmap(record("Bitmap", "SampleGroundBitmap"), "SampleGroundBitmap", MakeBitmap(BITMAP_RGB565, 32, 32, ground));
    constexpr uint32_t CLAMP_UV = 0x6;
    // One record is reused for all three materials, so each field set earlier carries over.
    // renderFlags goes back to 0 before the ground, so only the two sky materials get CLAMP_UV.
    MaterialRecord sky;
    sky.renderFlags = CLAMP_UV;
    sky.bitmap0 = "SampleSkySideBitmap";
    WriteMaterial(record("Material", "SampleSkySide"), "SampleSkySide", sky);
    sky.bitmap0 = "SampleSkyTopBitmap";
    WriteMaterial(record("Material", "SampleSkyTop"), "SampleSkyTop", sky);
    sky.bitmap0 = "SampleGroundBitmap";
    sky.renderFlags = 0;
    WriteMaterial(record("Material", "SampleGround"), "SampleGround", sky);
    WarpRecord warp = MakeSkyBox(100.0f);
    // The top bitmap comes first and the ground second. The four side faces share the one side
    // picture.
    warp.materials = {"SampleSkyTop", "SampleGround", "SampleSkySide", "SampleSkySide", "SampleSkySide", "SampleSkySide"};
    WriteWarp(record("Warp", "SampleSky"), "SampleSky", warp);

    // Stone: grey cobbles with darker joints, compressed with two mip levels.
    const std::vector<RenderRgba> stone = image(64, 64, [](int32_t x, int32_t y) {
        // The base shade is 120 plus a 0..22 ripple, minus 20 on alternate 16-pixel tiles, so it
        // stays within 100..142. For example, x = 1, y = 1 gives 140, and the pixel becomes {140,
        // 136, 130}.
        const int shade = 120 + ((x * 7 + y * 13) % 23) - ((x / 16 + y / 16) % 2) * 20;
        // Joints are drawn every 16 pixels in both directions, over the shaded cobble.
        if (x % 16 == 0 || y % 16 == 0) return RenderRgba{70, 68, 64, 255};
        return RenderRgba{uint8_t(shade), uint8_t(shade - 4), uint8_t(shade - 10), 255};
    });
    WriteBitmap(record("Bitmap", "SampleStoneBitmap"), "SampleStoneBitmap",
                MakeBitmap(BITMAP_CMPR, 64, 64, stone, 2, BITMAP_FLAG_LINEAR));
    MaterialRecord stoneMat;
    stoneMat.bitmap0 = "SampleStoneBitmap";
    WriteMaterial(record("Material", "SampleStone"), "SampleStone", stoneMat);

    // The picture commands' sample: a 24-bit picture of diagonal colour bands.
    const std::vector<RenderRgba> picture = image(160, 120, [](int32_t x, int32_t y) {
        // The band index is (x + y) / 20 mod 4, so the bands are 20 pixels wide along the
        // diagonal. The corner pixel (159, 119) gives 278 / 20 = 13, which maps to the second
        // colour.
        static const RenderRgba bands[4] = {{220, 60, 40, 255}, {240, 200, 40, 255}, {60, 160, 80, 255}, {50, 90, 200, 255}};
        return bands[((x + y) / 20) % 4];
    });
    WriteBitmap(record("Bitmap", "DB:>SamplePicture.TGA"), "DB:>SamplePicture.TGA", MakeBitmap(BITMAP_BGR8, 160, 120, picture));
    return records;
}
