/*
 * Builds a two-picture file in memory with the writer, binds it with the reader, and checks each
 * picture's size, format, alignment and first pixels. Then copies of that file, each spoiled in
 * one field, must all fail to bind and leave nothing readable.
 */
#include "Tpl.h"
#include "TplWriter.h"
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> TwoPictures()
{
    return TplBytes({TplSolidRgb5a3(192, 64, 31, 0, 0), TplSolidRgb5a3(48, 48, 0, 0, 31)});
}

void PutBe32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    // Big-endian, most significant byte first: 0x40000000 written at offset 4 becomes the bytes 40
    // 00 00 00.
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

} // namespace

TEST(Tpl, TheReaderFindsEachPictureTheWriterWrote)
{
    const std::vector<uint8_t> file = TwoPictures();
    TPLPalette pal;
    ASSERT_TRUE(TPLBind(&pal, file.data(), u32(file.size())));
    ASSERT_EQ(TPLGetCount(&pal), 2u);

    TPLImage banner, icon;
    ASSERT_TRUE(TPLGetImage(&pal, 0, &banner));
    ASSERT_TRUE(TPLGetImage(&pal, 1, &icon));
    EXPECT_EQ(banner.width, 192);
    EXPECT_EQ(banner.height, 64);
    EXPECT_EQ(banner.format, 5u);
    // Two bytes per pixel: 192 x 64 x 2 = 24576, and the 48 x 48 icon takes 48 x 48 x 2 = 4608.
    EXPECT_EQ(banner.size, 24576u);   // the save banner's picture
    EXPECT_EQ(icon.size, 4608u);      // one save icon
    // Picture data must start on a 32-byte boundary of the file.
    EXPECT_EQ((banner.data - file.data()) % 32, 0);
    EXPECT_EQ(banner.data[0], 0xFC);  // opaque red
    EXPECT_EQ(icon.data[1], 0x1F);    // opaque blue
    EXPECT_FALSE(TPLGetImage(&pal, 2, &icon));
}

TEST(Tpl, BrokenFilesAreRefusedAndLeaveThePaletteEmpty)
{
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& f) { f[0] = 1; }},
        {"truncated data", [](std::vector<uint8_t>& f) { f.resize(f.size() - 100); }},
        {"shorter than a header", [](std::vector<uint8_t>& f) { f.resize(8); }},
        {"huge count", [](std::vector<uint8_t>& f) { PutBe32(f, 4, 0x40000000); }},
        {"table past the end", [](std::vector<uint8_t>& f) { PutBe32(f, 8, 0xFFFFFFF0); }},
        {"image header past the end", [](std::vector<uint8_t>& f) { PutBe32(f, 12, uint32_t(f.size()) - 4); }},
        {"image data past the end", [](std::vector<uint8_t>& f) { PutBe32(f, 28 + 8, 0xFFFFFF00); }},
        {"unknown format", [](std::vector<uint8_t>& f) { PutBe32(f, 28 + 4, 0x7); }},
        {"zero width", [](std::vector<uint8_t>& f) { f[28 + 2] = 0; f[28 + 3] = 0; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one spoiling never carries into the next.
        std::vector<uint8_t> file = TwoPictures();
        c.spoil(file);
        TPLPalette pal;
        EXPECT_FALSE(TPLBind(&pal, file.data(), u32(file.size()))) << c.what;
        // A refused file must leave no partial table: the count is zero and index 0 is not found.
        EXPECT_EQ(TPLGetCount(&pal), 0u) << c.what;
        TPLImage img;
        EXPECT_FALSE(TPLGetImage(&pal, 0, &img)) << c.what;
    }
}
