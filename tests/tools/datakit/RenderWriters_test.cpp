/*
 * Checks that WriteBitmap output loads into Bitmap_Z and, for each format the texture path binds,
 * draws the expected colour in every quadrant. It also checks that unbound and compressed bitmaps
 * hold the sizes the engine computes, and that warps round trip. MakeRenderSeeds builds the
 * render_resources corpus from the sample set plus odd bitmaps and a small library whose names
 * partly resolve.
 */
#include "AnimWriters.h"
#include "RenderWriters.h"
#include "Support/RenderResourceEnv.h"
#include "Render/WarpRVL_Z.h"
#include "Support/FuzzCorpus.h"
#include "SampleSet.h"
#include <gtest/gtest.h>
#include <map>

namespace {

// The seed corpus of fuzz/render_resources: records as selector byte, u16 length, payload.
const std::map<std::string, uint8_t> kRenderSelectors = {{"Bitmap", 0}, {"Material", 1}, {"MaterialObj", 2},
                                                   {"HFog", 3},   {"Warp", 4},     {"MaterialAnim", 5}};

// at() throws for a class missing from the table, so every record appended must have a selector.
// The length is written high byte then low byte, so a payload must fit in 16 bits.
void AppendRenderRecord(std::vector<uint8_t>& out, const std::string& cls, const PayloadWriter& payload)
{
    out.push_back(kRenderSelectors.at(cls));
    out.push_back(uint8_t(payload.Size() >> 8));
    out.push_back(uint8_t(payload.Size()));
    out.insert(out.end(), payload.Data().begin(), payload.Data().end());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeRenderSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    std::vector<uint8_t> sample;
    // Every class in MakeSampleRender must appear in kRenderSelectors, or at() throws here.
    for (const SceneRecord& r : MakeSampleRender()) AppendRenderRecord(sample, r.className, r.payload);
    seeds.push_back({"sample_render", sample});

    std::vector<uint8_t> palettes;
    PayloadWriter c4, c8, odd, cut;
    // The C4 image uses index 3 throughout while its palette has a single entry. The C8 image is 5
    // by 3, which does not fill whole tiles.
    WriteBitmap(c4, "C4", MakePaletteBitmap(BITMAP_C4, 8, 8, std::vector<uint8_t>(64, 3), {{1, 2, 3, 255}}, PALETTE_RGB565));
    WriteBitmap(c8, "C8", MakePaletteBitmap(BITMAP_C8, 5, 3, std::vector<uint8_t>(15, 200), {{9, 9, 9, 9}}, PALETTE_RGB5A3));
    // Holds a 12 by 6 compressed image, with the last argument 3 where the 64 by 64 chain below
    // passes 2 for its two levels.
    BitmapRecord oddRecord = MakeBitmap(BITMAP_CMPR, 12, 6, std::vector<RenderRgba>(72, {7, 7, 7, 255}), 3);
    WriteBitmap(odd, "Odd", oddRecord);
    // MakeBitmap stores 128 bytes for this size. RGB565 tiles are 4 by 4 pixels of two bytes, so 6
    // by 6 pads to 8 by 8, and 8 × 8 × 2 = 128. The pixels are then cut to 72 = 36 × 2 bytes.
    BitmapRecord short565 = MakeBitmap(BITMAP_RGB565, 6, 6, std::vector<RenderRgba>(36));
    short565.pixels.resize(72);
    short565.storedSize = 0;   // as computed, shorter than its tiles
    WriteBitmap(cut, "Short", short565);
    for (const PayloadWriter* w : {&c4, &c8, &odd, &cut}) AppendRenderRecord(palettes, "Bitmap", *w);
    seeds.push_back({"bitmaps_odd_sizes", palettes});

    std::vector<uint8_t> lib;
    PayloadWriter anim, objLib, fog, warp, mat;
    WriteMaterialAnim(anim, "SHADOW", MaterialAnimRecord{});
    // The library names "Missing", which no record in this seed defines.
    WriteMaterialLib(objLib, "Lib", {"SHADOW", "Missing", "C4"});
    MaterialRecord m;
    m.opacity = 0.5f;
    m.renderFlags = 0x10E;
    m.tmatrixMode = 1;
    m.bitmap0 = "C4";
    WriteMaterial(mat, "Mat", m);
    ObjectHeadRecord head;
    head.kind = 14;
    head.flags = 0x20;
    HFogRecord f;
    f.scale = {1.0f, 0.0f, 1.0f};   // flattened: no plane
    WriteHFog(fog, "Flat", head, f);
    WarpRecord box = MakeSkyBox(10.0f);
    // One face has an empty name and one names "Nothing", which no record defines.
    box.materials = {"Mat", "", "Mat", "Nothing", "Mat", "Mat"};
    WriteWarp(warp, "Box", box);
    AppendRenderRecord(lib, "Bitmap", c4);
    // Records go in this order: the C4 bitmap, then anim, library, material, fog and warp. Each
    // name that a later record uses (C4, SHADOW, Mat) is therefore defined earlier in the stream.
    for (auto [cls, w] : std::vector<std::pair<const char*, const PayloadWriter*>>{
             {"MaterialAnim", &anim}, {"MaterialObj", &objLib}, {"Material", &mat}, {"HFog", &fog}, {"Warp", &warp}})
        AppendRenderRecord(lib, cls, *w);
    seeds.push_back({"library_fog_warp", lib});
    return seeds;
}

// An 8 x 8 image of four quadrants: red, green, blue, white (exact in every format).
std::vector<RenderRgba> Quadrants()
{
    // Pixel (x, y) takes colour (y / 4) × 2 + x / 4. For example, (6, 1) gives 0 × 2 + 1 = 1,
    // green, and (2, 6) gives 1 × 2 + 0 = 2, blue.
    std::vector<RenderRgba> rows(64);
    const RenderRgba q[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) rows[size_t(y * 8 + x)] = q[(y / 4) * 2 + x / 4];
    return rows;
}

} // namespace

TEST(RenderWriters, EveryBitmapFormatReadsBackThroughTheProcessorsDecoders)
{
    RenderResourceEnv env;
    const std::vector<RenderRgba> rows = Quadrants();
    std::vector<uint8_t> indices(64);
    // Uses the same quadrant formula, with row i / 8 and column i % 8. Palette entries 0, 4, 32
    // and 36 are the top-left pixels of the four quadrants, so index q gives quadrant colour q.
    for (int i = 0; i < 64; ++i) indices[size_t(i)] = uint8_t(((i / 8) / 4) * 2 + (i % 8) / 4);
    const std::vector<RenderRgba> palette = {rows[0], rows[4], rows[32], rows[36]};
    struct Case { const char* name; BitmapRecord record; };
    const Case cases[] = {
        {"7: A1 R5 G5 B5 as RGB5A3 tiles", MakeBitmap(BITMAP_A1RGB5, 8, 8, rows)},
        {"8: RGB565 tiles", MakeBitmap(BITMAP_RGB565, 8, 8, rows)},
        {"10: A4 R4 G4 B4 as RGB5A3 tiles", MakeBitmap(BITMAP_ARGB4, 8, 8, rows)},
        {"12: RGBA8 tiles", MakeBitmap(BITMAP_ARGB8, 8, 8, rows)},
        {"13: B G R rows, bound as a converted copy", MakeBitmap(BITMAP_BGR8, 8, 8, rows)},
        {"14: compressed blocks", MakeBitmap(BITMAP_CMPR, 8, 8, rows)},
        {"1: C4 with an RGB565 palette", MakePaletteBitmap(BITMAP_C4, 8, 8, indices, palette, PALETTE_RGB565)},
        {"2: C8 with an RGB5A3 palette", MakePaletteBitmap(BITMAP_C8, 8, 8, indices, palette, PALETTE_RGB5A3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case keeps the previous case's drawing from supplying the
        // expected colours.
        gxtest::FreshScreen();
        PayloadWriter w;
        WriteBitmap(w, "Quad", c.record);
        Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "Quad");
        // LoadInto returns the bytes consumed, which must equal exactly the bytes written.
        EXPECT_EQ(SceneTestEnv::LoadInto(b, w), w.Size());   // the whole record, nothing more
        EXPECT_EQ(b->GetFormat(), c.record.format);
        ASSERT_TRUE(env.Textures().LoadTexture(b, GX_CLAMP, GX_CLAMP, GX_TEXMAP0));
        DrawMapOneToOne(GX_TEXMAP0, 8, 8);
        // Samples one pixel inside each quadrant, away from its edges.
        EXPECT_EQ(EfbRgb(1, 1), 0xFF0000u);
        EXPECT_EQ(EfbRgb(6, 2), 0x00FF00u);
        EXPECT_EQ(EfbRgb(2, 6), 0x0000FFu);
        EXPECT_EQ(EfbRgb(7, 7), 0xFFFFFFu);
        env.Textures().Clean();
        env.Textures().Clean();
    }
}

TEST(RenderWriters, UnboundFormatsAndCompressedChainsHoldWhatTheEngineComputes)
{
    RenderResourceEnv env;
    // 11: plain rows of R5 G5 B5 A1, read back by the software drawing.
    Bitmap_ZHdl b = env.LoadBitmap("Rows", MakeBitmap(BITMAP_RGB5A1, 8, 8, Quadrants()));
    unsigned short v = 0;
    // (6, 1) lies in the green quadrant. The value is compared with the engine's own GetColor of
    // pure green, so both sides go through the same conversion.
    ASSERT_TRUE(b->GetPoint(Vec2f(6.0f, 1.0f), v));
    EXPECT_EQ(v, b->GetColor(Color(0.0f, 1.0f, 0.0f, 1.0f)));
    // The compressed chain of 64 x 64 with two levels is the engine's 2,688 bytes: no stored size.
    const BitmapRecord chain = MakeBitmap(BITMAP_CMPR, 64, 64, std::vector<RenderRgba>(4096, {1, 2, 3, 255}), 2);
    EXPECT_EQ(chain.pixels.size(), 2688u);
    EXPECT_EQ(chain.storedSize, 0u);
    EXPECT_EQ(chain.flags & BITMAP_FLAG_MIPMAP, BITMAP_FLAG_MIPMAP);
    uint64_t bytes = 0;
    uint32_t entries = 0;
    BitmapComputedSize(BITMAP_CMPR, 64, 64, 2, BITMAP_FLAG_MIPMAP, bytes, entries);
    EXPECT_EQ(bytes, 2688u);
    Bitmap_ZHdl loaded = env.LoadBitmap("Chain", chain);
    long engineBytes = 0, engineEntries = 0;
    loaded->GetBitmapSize(engineBytes, engineEntries);
    EXPECT_EQ(engineBytes, 2688);
    // Sizes the engine would not compute are stored.
    EXPECT_EQ(MakeBitmap(BITMAP_RGB565, 6, 6, std::vector<RenderRgba>(36)).storedSize, 128u);
}

// Round-trips a sky box and checks that the reserved word, the corners, the UVs and the material
// ids come back as written.
TEST(RenderWriters, WarpsRoundTrip)
{
    RenderResourceEnv env;
    WarpRecord box = MakeSkyBox(5.0f);
    box.reserved = 0xA5A5A5A5u;
    box.materials = {"A", "B", "C", "D", "E", "F"};
    box.uvs = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    PayloadWriter w;
    WriteWarp(w, "Box", box);
    // The last 32 bytes are the eight UV floats of four bytes each.
    EXPECT_EQ(w.Size(), size_t(4 + 124 + 32));
    WarpRVL_ZHdl warp = env.Scene().New<WarpRVL_ZHdl>("Warp", "Box");
    EXPECT_EQ(SceneTestEnv::LoadInto(warp, w), w.Size());
    EXPECT_EQ(warp->GetReserved(), 0xA5A5A5A5u);
    ExpectVec(warp->GetCorner(0), 5.0f, 5.0f, -5.0f);
    ExpectVec(warp->GetCorner(7), 5.0f, -5.0f, 5.0f);
    // UVs are read as pairs, so UV 3 is elements 6 and 7, and its x is 0.7.
    EXPECT_EQ(warp->GetUV(3).x, 0.7f);
    EXPECT_EQ(warp->GetMaterial(2).GetValue(), NameId("C"));   // a name id until EndLoad
    warp->EndLoad();
    EXPECT_FALSE(warp->GetMaterial(2).IsValid());               // no such material
}

TEST(RenderWriters, FuzzSeedCorpusIsWhatTheWritersWrite)
{
    ExpectCorpusIsWritten("render_resources", MakeRenderSeeds());
}
