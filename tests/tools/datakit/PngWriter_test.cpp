/*
 * Writes PNGs with PngBytes and reads them through the host reader VIHostReadPng by way of a
 * temporary file. The tests check that RGB and grey images come back as the same pixels, and that
 * a truncated file or a header claiming more than 8192 by 8192 is refused. The fuzz/png seed
 * corpus must equal fresh writer output.
 */
#include "PngWriter.h"
#include "HostGx.h"
#include "Support/FuzzCorpus.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

bool ReadBack(const std::vector<uint8_t>& png, std::vector<u8>& rgb, u32& w, u32& h)
{
    // The process id in the file name keeps test processes that run in parallel from sharing one
    // temporary file.
    const std::filesystem::path p = testing::TempDir() + "pommet_png_" + std::to_string(getpid()) + ".png";
    std::ofstream(p, std::ios::binary).write((const char*)png.data(), std::streamsize(png.size()));
    const bool ok = VIHostReadPng(p.c_str(), &rgb, &w, &h);
    std::filesystem::remove(p);
    return ok;
}

// Holds four pixels of three bytes each, row by row: red, green on the first row and blue, (10,
// 20, 30) on the second.
std::vector<uint8_t> Rgb2x2() { return {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}; }

} // namespace

TEST(PngWriter, TheHostReaderReadsWhatTheWriterWrites)
{
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    ASSERT_TRUE(ReadBack(PngBytes(2, 2, Rgb2x2()), rgb, w, h));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(rgb, Rgb2x2());

    // The grey picture comes back as RGB, each grey value repeated three times.
    ASSERT_TRUE(ReadBack(PngBytes(3, 1, {0, 128, 255}, PngColour::Grey), rgb, w, h));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(rgb, (std::vector<u8>{0, 0, 0, 128, 128, 128, 255, 255, 255}));
}

TEST(PngWriter, ACutFileOrAHeaderClaimingAHugePictureIsRefused)
{
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    const std::vector<uint8_t> png = PngBytes(2, 2, Rgb2x2());
    // stderr is captured so the refusal message for the oversized header can be checked below.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadBack(std::vector<uint8_t>(png.begin(), png.begin() + 40), rgb, w, h));
    // Refused before anything of that size is allocated.
    EXPECT_FALSE(ReadBack(PngWithHeaderSize(png, 100000, 100000), rgb, w, h));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("100000x100000 is larger than 8192x8192"), std::string::npos) << said;
    EXPECT_TRUE(ReadBack(PngWithHeaderSize(png, 2, 2), rgb, w, h));   // the check sum is made right
}

// The seed corpus of fuzz/png.
TEST(PngWriter, FuzzSeedCorpusIsWhatTheWriterWrites)
{
    const std::vector<uint8_t> rgb = PngBytes(2, 2, Rgb2x2());
    // short_of_rows keeps the 2 by 2 picture's data under a header altered to claim 2 by 64.
    ExpectCorpusIsWritten("png", {{"rgb_2x2", rgb},
                                  {"grey_3x1", PngBytes(3, 1, {0, 128, 255}, PngColour::Grey)},
                                  {"cut", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 40)},
                                  {"huge_header", PngWithHeaderSize(rgb, 100000, 100000)},
                                  {"short_of_rows", PngWithHeaderSize(rgb, 2, 64)}});
}
