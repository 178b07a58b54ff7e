// The flash folder of a plain pommet run (--nand), and the sample's banner pictures.
#include "Tpl.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SampleFlashSuite {

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The start-up makes the title's home and empties "/tmp", where an interrupted save may have
// left its temporary file; what the home holds stays.
TEST(SampleFlash, StartUpMakesTheHomeAndEmptiesTmp)
{
    const fs::path flash = fs::path(testing::TempDir()) / ("pommet_flash_" + std::to_string(getpid()));
    fs::remove_all(flash);
    fs::create_directories(flash / "tmp");
    fs::create_directories(flash / "title" / "pommet");
    std::ofstream(flash / "tmp" / "pommet.sav") << "half a save";
    std::ofstream(flash / "title" / "pommet" / "pommet.sav") << "the whole save";
    EXPECT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 3 --nand " + flash.string()), 0);
    EXPECT_TRUE(fs::is_directory(flash / "tmp"));
    EXPECT_TRUE(fs::is_empty(flash / "tmp"));
    EXPECT_EQ(Slurp(flash / "title" / "pommet" / "pommet.sav"), "the whole save");
    fs::remove_all(flash);
}

// The banner's picture (192 x 64) and the two icons (48 x 48), in the sizes the banner takes.
TEST(SampleFlash, BannerPicturesAreInTheSample)
{
    const struct { const char* file; u32 count; u16 w, h; u32 size; } kCases[] = {
        {"banner.tpl", 1, 192, 64, 24576},
        {"icon.tpl", 2, 48, 48, 4608},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = Slurp(fs::path(POMMET_SAMPLE_DATA) / c.file);
        TPLPalette palette;
        ASSERT_TRUE(TPLBind(&palette, bytes.data(), (u32)bytes.size()));
        ASSERT_EQ(TPLGetCount(&palette), c.count);
        for (u32 i = 0; i < c.count; ++i) {
            TPLImage image;
            ASSERT_TRUE(TPLGetImage(&palette, i, &image));
            EXPECT_EQ(image.width, c.w);
            EXPECT_EQ(image.height, c.h);
            EXPECT_EQ(image.size, c.size);
        }
    }
}

} // namespace

} // namespace SampleFlashSuite
