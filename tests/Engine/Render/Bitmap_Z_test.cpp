/*
 * Checks Bitmap_Z: byte and palette-entry counts per format, loading records from a payload and
 * refusing malformed ones, nearest palette lookup, the built-in white bitmap, clipped software
 * drawing, colour packing for the 16-bit formats, and TGA dumps kept under the write root. Most
 * tests build a RenderResourceEnv. They then make bitmaps through it or through Scene().New, and
 * either load them from a PayloadWriter with SceneTestEnv::LoadInto or set them up with InitBmap
 * before drawing or saving.
 */
#include "Support/RenderResourceEnv.h"
#include "Support/TempDisc.h"
#include "Core/File_Z.h"
#include "HostDisc.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, which the size
// assertion in the save test then rejects.
std::vector<u8> Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses around the first iterator keep the statement from parsing as a
    // function declaration.
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Bitmap_Z, SizesFollowTheFormatTable)
{
    struct Case { const char* name; u8 format; s32 w, h; u8 mips, flags; long bytes, entries; };
    // Worked sizes: RGB565 is 2 bytes a pixel, so 256 x 128 x 2 = 65,536. Compressed data is half
    // a byte a pixel, and only with BM_FLAG_MIPMAP are the smaller levels added, 2,048 + 512 +
    // 128. C4 8 x 8 is 32 bytes with 16 entries, and C8 8 x 4 is 32 bytes with 256. ARGB8 takes 4
    // bytes a pixel and BGR8 takes 3. An unknown format counts one byte a pixel. The 2 x 2 chain
    // has four levels of 32 bytes each, 128.
    const Case cases[] = {
        {"256 x 128 RGB565", BM_FORMAT_RGB565, 256, 128, 0, 0, 65536, 0},
        {"64 x 64 compressed, flag 0x20, 2 mips: 128 + 512 + 2,048", BM_FORMAT_CMPR, 64, 64, 2, BM_FLAG_MIPMAP, 2688, 0},
        {"compressed without the flag", BM_FORMAT_CMPR, 64, 64, 2, 0, 2048, 0},
        {"C4", BM_FORMAT_C4, 8, 8, 0, 0, 32, 16},
        {"C8", BM_FORMAT_C8, 8, 4, 0, 0, 32, 256},
        {"ARGB8", BM_FORMAT_ARGB8, 4, 4, 0, 0, 64, 0},
        {"BGR8", BM_FORMAT_BGR8, 3, 5, 0, 0, 45, 0},
        {"R5G5B5A1", BM_FORMAT_RGB5A1, 3, 3, 0, 0, 18, 0},
        {"not a format: w x h", 9, 3, 3, 0, 0, 9, 0},
        {"tiny mip chain: every level at least 32", BM_FORMAT_CMPR, 2, 2, 3, BM_FLAG_MIPMAP, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start at -1, so a case that ComputeSize leaves unwritten fails rather than
        // passing on a leftover zero.
        long bytes = -1, entries = -1;
        Bitmap_Z::ComputeSize(c.format, c.w, c.h, c.mips, c.flags, bytes, entries);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(entries, c.entries);
    }
}

TEST(Bitmap_Z, LoadReadsTheStoredOrComputedSize)
{
    RenderResourceEnv env;
    // Stored size 0: the 256 x 128 RGB565 data is 65,536 bytes.
    BitmapRecord big = MakeBitmap(BITMAP_RGB565, 256, 128, std::vector<RenderRgba>(256 * 128, RenderRgba{1, 2, 3, 255}));
    EXPECT_EQ(big.storedSize, 0u);
    Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "Big");
    PayloadWriter w;
    WriteBitmap(w, "Big", big);
    EXPECT_EQ(SceneTestEnv::LoadInto(b, w), size_t(17 + 65536 + 4));   // name, head, data
    EXPECT_EQ(b->GetWidth(), 256);
    EXPECT_EQ(b->GetHeight(), 128);
    // A stored size of 0 makes the load compute the data size from the format table. GetDataSize
    // then stays 0 while GetPixelBytes gives the computed 65,536.
    EXPECT_EQ(b->GetDataSize(), 0u);
    EXPECT_EQ(b->GetPixelBytes(), 65536u);
    // The pixel bytes are kept exactly as written, so a byte compare against the record's data
    // holds.
    EXPECT_EQ(std::memcmp(b->GetPixels(), big.pixels.data(), 65536), 0);

    // A stored size wins; the palette follows the data.
    BitmapRecord small = MakePaletteBitmap(BITMAP_C4, 4, 4, std::vector<u8>(16, 1), {{0, 0, 0, 255}, {255, 0, 0, 255}},
                                           PALETTE_RGBA8);
    EXPECT_EQ(small.storedSize, 32u);   // one 8 x 8 tile, more than 4 x 4 / 2
    Bitmap_ZHdl c = env.LoadBitmap("Small", small);
    EXPECT_EQ(c->GetDataSize(), 32u);
    // RGBA8 entries take four bytes each, so byte 4 is the red channel of entry 1.
    EXPECT_EQ(c->GetPalette()[4], 255);   // entry 1 red
    // Loading alone leaves the texture id at -1.
    EXPECT_EQ(c->GetTextureId(), -1);
}

TEST(Bitmap_Z, MalformedRecordsAreRefusedWithAMessage)
{
    RenderResourceEnv env;
    struct Case { const char* name; BitmapRecord record; size_t cut; };
    BitmapRecord zero = MakeBitmap(BITMAP_RGB565, 4, 4, std::vector<RenderRgba>(16));
    zero.width = 0;
    BitmapRecord huge = zero;
    huge.width = 1 << 20;
    BitmapRecord shortData = MakeBitmap(BITMAP_RGB565, 8, 8, std::vector<RenderRgba>(64));
    BitmapRecord lying = shortData;
    // A stored size far past the bytes that follow must be refused rather than read.
    lying.storedSize = 0x7FFFFFF0u;
    const Case cases[] = {{"width 0", zero, 0}, {"width past the limit", huge, 0}, {"data cut", shortData, 10},
                          {"stored size larger than the record", lying, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The console is cleared for each case so the message check below sees only this load.
        env.Scene().console.Clear();
        Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "Bad");
        PayloadWriter w;
        WriteBitmap(w, "Bad", c.record);
        // The record is serialised, cut by c.cut bytes at its end and copied into a fresh writer,
        // so the load sees a payload exactly as long as the truncated record.
        std::vector<u8> bytes = w.Data();
        bytes.resize(bytes.size() - c.cut);
        PayloadWriter cut;
        cut.Bytes(bytes.data(), bytes.size());
        bool failed = false;
        // The count equals the truncated length: a refused load consumes no more than the record
        // and leaves no pixel buffer.
        EXPECT_EQ(SceneTestEnv::LoadInto(b, cut, &failed), bytes.size());   // never past the record
        EXPECT_TRUE(failed);
        EXPECT_EQ(b->GetPixels(), nullptr);
        EXPECT_TRUE(env.Scene().Said("Bitmap : malformed record"));
    }
}

TEST(Bitmap_Z, BestPaletteEntryKeepsTheLowerOfEqualDistances)
{
    RenderResourceEnv env;
    std::vector<RenderRgba> palette(16, RenderRgba{0, 0, 0, 255});
    palette[3] = {100, 100, 100, 255};
    palette[7] = {100, 100, 100, 255};
    Bitmap_ZHdl b = env.LoadBitmap("Pal", MakePaletteBitmap(BITMAP_C4, 8, 8, std::vector<u8>(64), palette, PALETTE_RGBA8));
    // The query (110, 100, 100) is equally far from entries 3 and 7, both (100, 100, 100). The
    // scan keeps the lower index, 3.
    EXPECT_EQ(b->GetBestPalEntry(110, 100, 100, 255), 3);
    // Palette formats decode as documented: RGB565 entry 0x07E0 is pure green, alpha 255.
    Bitmap_ZHdl g = env.LoadBitmap("Green", MakePaletteBitmap(BITMAP_C4, 8, 8, std::vector<u8>(64),
                                                              {{255, 0, 0, 255}, {0, 255, 0, 255}}, PALETTE_RGB565));
    // Entry 1 is the green one, and a query at 252 lies far nearer to it than to the red entry 0.
    EXPECT_EQ(g->GetBestPalEntry(0, 252, 0, 255), 1);
    Bitmap_ZHdl plain = env.SolidBitmap("Plain", BITMAP_RGB565, 4, 4, {});
    // A bitmap without palette entries answers 255 for any colour.
    EXPECT_EQ(plain->GetBestPalEntry(1, 2, 3, 4), 255);   // no entries
}

TEST(Bitmap_Z, WhiteBitmapIsPaletteEntryZeroInWhite)
{
    RenderResourceEnv env;
    Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "White");
    // InitWhiteBmap gives a 64-wide C4 bitmap flagged BM_FLAG_WHITE with a white mark of 1. Its
    // 2,048 bytes at half a byte a pixel hold 4,096 pixels, 64 rows of 64.
    b->InitWhiteBmap();
    EXPECT_EQ(b->GetFormat(), BM_FORMAT_C4);
    EXPECT_EQ(b->GetWidth(), 64);
    EXPECT_EQ(b->GetWhiteMark(), 1);
    EXPECT_TRUE(b->GetBitmapFlags() & BM_FLAG_WHITE);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(b->GetPixels()[i], 0);
    // The first 16 palette bytes are all 0xFF, so entry 0 is white and a white query resolves to
    // 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b->GetPalette()[i], 0xFF);
    EXPECT_EQ(b->GetBestPalEntry(255, 255, 255, 255), 0);
}

TEST(Bitmap_Z, SoftwareDrawingStaysInsideTheBitmap)
{
    RenderResourceEnv env;
    Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "Canvas");
    // 8 x 4 A1RGB5 pixels at two bytes each make 64 bytes, all zero after init, as the loop below
    // checks.
    ASSERT_TRUE(b->InitBmap(8, 4, BM_FORMAT_A1RGB5, 0));
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    unsigned short v = 0;

    // Points: floor of the coordinates, inside only.
    b->DrawPoint(Vec2f(8.0f, 0.0f), white);
    // Coordinates are floored: 8.0 is one past the last column and -0.5 floors to -1, so neither
    // write lands.
    b->DrawPoint(Vec2f(-0.5f, 0.0f), white);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) {
            ASSERT_TRUE(b->GetPoint(Vec2f(f32(x), f32(y)), v));
            ASSERT_EQ(v, 0);
        }
    // 7.5 floors to column 7, the last one. White in A1RGB5 reads back as 0xFFFF.
    b->DrawPoint(Vec2f(7.5f, 0.0f), white);
    EXPECT_TRUE(b->GetPoint(Vec2f(7.0f, 0.0f), v));
    EXPECT_EQ(v, 0xFFFF);
    EXPECT_FALSE(b->GetPoint(Vec2f(8.0f, 0.0f), v));

    // An empty rectangle writes nothing; a corner outside ignores the whole rectangle.
    b->Clear(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The first rectangle has zero width (x from 2 to 2). The second reaches x = 9, past the 8
    // columns, so none of it is drawn.
    b->DrawRec(Vec2f(2.0f, 2.0f), Vec2f(2.0f, 5.0f), white);
    b->DrawRec(Vec2f(0.0f, 0.0f), Vec2f(9.0f, 2.0f), white);
    long lit = 0;
    // GetPixels()[2 * i] is the high byte of pixel i, which is non-zero for every white pixel.
    for (int i = 0; i < 32; ++i) lit += b->GetPixels()[2 * i] != 0;
    EXPECT_EQ(lit, 0);
    // From (1, 1) to (3, 3) lights 2 x 2 = 4 pixels, so a rectangle's far corner is excluded.
    b->DrawRec(Vec2f(1.0f, 1.0f), Vec2f(3.0f, 3.0f), white);
    for (int i = 0; i < 32; ++i) lit += b->GetPixels()[2 * i] != 0;
    EXPECT_EQ(lit, 4);

    // A line running far out of the bitmap draws its inside pixels only (ASan sees any
    // write past the memory); both ends are drawn when inside.
    b->Clear(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The line crosses all 8 columns of row 1 while both of its ends lie far outside.
    b->DrawLine(Vec2f(-20.0f, 1.0f), Vec2f(100.0f, 1.0f), white);
    for (int x = 0; x < 8; ++x) {
        b->GetPoint(Vec2f(f32(x), 1.0f), v);
        EXPECT_EQ(v, 0xFFFF) << x;
    }
    b->Clear(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // Unlike a rectangle's far corner, both ends of a line are drawn.
    b->DrawLine(Vec2f(0.0f, 0.0f), Vec2f(3.0f, 3.0f), white);
    b->GetPoint(Vec2f(0.0f, 0.0f), v);
    EXPECT_EQ(v, 0xFFFF);
    b->GetPoint(Vec2f(3.0f, 3.0f), v);
    EXPECT_EQ(v, 0xFFFF);
    b->DrawLine(Vec2f(1e30f, 0.0f), Vec2f(-1e30f, 3.0f), white);   // ends out of any range: nothing
}

TEST(Bitmap_Z, ColoursOfTheSixteenBitFormats)
{
    RenderResourceEnv env;
    struct Case { u8 format; Color c; u32 value; };
    // Worked values: RGB565 red fills the top 5 bits, 0xF800. A1RGB5 green sets the alpha bit
    // 0x8000 and the green bits 0x03E0. ARGB4 at alpha 0.5 gives alpha nibble 7 and blue nibble F.
    // RGB5A1 white at alpha 0 keeps every colour bit and clears the low alpha bit, 0xFFFE.
    const Case cases[] = {
        {BM_FORMAT_RGB565, Color(1.0f, 0.0f, 0.0f, 1.0f), 0xF800},
        {BM_FORMAT_A1RGB5, Color(0.0f, 1.0f, 0.0f, 1.0f), 0x83E0},
        {BM_FORMAT_ARGB4, Color(0.0f, 0.0f, 1.0f, 0.5f), 0x700F},
        {BM_FORMAT_RGB5A1, Color(1.0f, 1.0f, 1.0f, 0.0f), 0xFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "C");
        ASSERT_TRUE(b->InitBmap(2, 2, c.format, 0));
        EXPECT_EQ(b->GetColor(c.c), c.value);
        // Clear fills every pixel with the packed value, so any point reads it back.
        b->Clear(c.c);
        unsigned short v = 0;
        EXPECT_TRUE(b->GetPoint(Vec2f(1.0f, 1.0f), v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(b->GetPixels()[0], u8(c.value >> 8));   // big-endian in memory, as the processor reads it
    }
}

TEST(Bitmap_Z, SaveWritesATgaUnderTheWriteRootOnly)
{
    RenderResourceEnv env;
    TempDisc disc;
    // Save paths are rooted at the temp disc's write root, so "/dump.tga" lands here.
    const std::filesystem::path out = disc.Disc() / "dump.tga";
    Bitmap_ZHdl b = env.Scene().New<Bitmap_ZHdl>("Bitmap", "Dump");
    ASSERT_TRUE(b->InitBmap(3, 2, BM_FORMAT_RGB565, 0));
    b->Clear(Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(b->Save("/dump.tga"));
    const std::vector<u8> file = Slurp(out);
    // 18 header bytes, then 3 x 2 pixels at 2 bytes each.
    ASSERT_GE(file.size(), 18u + 12u);
    // This is the fixed header the save is expected to write for this 3 x 2, 16-bit bitmap.
    const u8 head[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 16, 0x20};
    EXPECT_EQ(std::memcmp(file.data(), head, 18), 0);
    EXPECT_EQ(std::memcmp(file.data() + 18, b->GetPixels(), 12), 0);   // rows as they lie

    // Formats without a TGA form open no file; a path leaving the write root is refused.
    for (u8 format : {BM_FORMAT_C4, BM_FORMAT_CMPR}) {
        Bitmap_ZHdl n = env.Scene().New<Bitmap_ZHdl>("Bitmap", "No");
        ASSERT_TRUE(n->InitBmap(8, 8, format, 0));
        // C4 and compressed bitmaps make Save return false before any file is created.
        EXPECT_FALSE(n->Save("/none.tga"));
        EXPECT_FALSE(std::filesystem::exists(disc.Disc() / "none.tga"));
    }
    // A path climbing above the write root is refused, and nothing appears in the parent
    // directory.
    EXPECT_FALSE(b->Save("../outside.tga"));
    EXPECT_FALSE(std::filesystem::exists(disc.Disc().parent_path() / "outside.tga"));
}
