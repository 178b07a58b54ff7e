// The sample's bonus gallery on the program, reached as a player reaches it: the profile screen,
// the main menu's MOVIES, then level 5. Its slider shows the previous, current and next movie
// (a padlock for a locked one), NEXT turns it (animation 261) and repaints the panels at the
// end, QUIT goes back to the main menu.
#include "Support/LogicTestEnv.h"
#include "Support/PommetRun.h"
#include "SaveWriters.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace SampleGallery_testSuite {

namespace fs = std::filesystem;

// Profile 1 started, its credits and first movie unlocked, in the flash folder nand.
void PutSave(const fs::path& nand)
{
    SaveFileRecord rec;
    rec.Byte(SaveData::SLOT_OFFSET, 1);
    rec.Byte(SaveData::SLOT_OFFSET + 1970, 1);
    rec.Byte(SaveData::SLOT_OFFSET + 1971, 1);
    LogicFlash flash;
    for (const char* picture : {"banner.tpl", "icon.tpl"}) {
        std::ifstream in(fs::path(POMMET_SAMPLE_DATA) / picture, std::ios::binary);
        flash.disc.Put(picture, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    RVLSaveManager_Z saves;
    ASSERT_EQ(saves.Init(), 1);
    const std::vector<uint8_t> bytes = SaveFileBytes(rec);
    ASSERT_EQ(saves.SaveFile("save", bytes.data(), long(bytes.size())), SAVE_OK);
    fs::copy(flash.disc.Outside() / "flash", nand, fs::copy_options::recursive);
}

// The panels' colours under the gallery's light: the credits red, the first movie green, the
// padlock grey; the button plates pale orange.
bool IsRed(const u8* p) { return p[0] > 150 && p[1] < 90 && p[2] < 110; }
bool IsGreen(const u8* p) { return p[1] > 150 && p[0] < 110 && p[1] > p[2] + 40; }
bool IsGrey(const u8* p)
{
    return p[0] > 40 && p[0] < 150 && std::abs(int(p[0]) - int(p[1])) < 12 && std::abs(int(p[1]) - int(p[2])) < 12;
}
bool IsPlate(const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 100 && p[2] < 220; }

struct Region { int count; double x; };   // pixels of a kind and their mean column
Region Find(const PommetPicture& pic, u32 x0, u32 y0, u32 x1, u32 y1, bool (*what)(const u8*))
{
    Region r{0, 0.0};
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x)
            if (what(pic.At(x, y))) {
                ++r.count;
                r.x += x;
            }
    if (r.count) r.x /= r.count;
    return r;
}

TEST(SampleGalleryE2E, MoviesFromTheMenuNextTurnsTheSliderQuitGoesBack)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_gallery_" + std::to_string(getpid()));
    ASSERT_TRUE(SampleDataToProfileScreen(dir));
    PutSave(dir / "nand");
    // As the front end's own test: profile 1 clicked at 270, MOVIES at 560; the gallery is in
    // by GALLERY, NEXT (544, 384) is clicked at NEXT, QUIT (320, 442) at QUIT.
    constexpr int GALLERY = 760, NEXT = 800, QUIT = 950;
    const fs::path input = dir / "input.txt";
    std::ofstream(input) << "1 0 connect\n"
                            "255 0 pointer -0.5 -0.4\n270 0 buttons 0x800\n273 0 buttons 0\n"
                            "540 0 pointer -0.4 0.28\n560 0 buttons 0x800\n563 0 buttons 0\n"
                         << NEXT - 20 << " 0 pointer 0.7 0.6\n"
                         << NEXT << " 0 buttons 0x800\n" << NEXT + 3 << " 0 buttons 0\n"
                         << QUIT - 20 << " 0 pointer 0 0.84\n"
                         << QUIT << " 0 buttons 0x800\n" << QUIT + 3 << " 0 buttons 0\n";
    const fs::path rest = dir / "rest.png", turning = dir / "turning.png", after = dir / "after.png";
    const PommetRunOut run = RunPommetIn(
        dir, "--headless --virtual-clock --frames " + std::to_string(QUIT + 150) + " --console --data '" +
                 (dir / "data").string() + "' --nand '" + (dir / "nand").string() + "' --input '" + input.string() +
                 "' --exec 'StopMUsic SampleMusic'" + " --screenshot " + std::to_string(GALLERY) + ":'" + rest.string() +
                 "' --screenshot " + std::to_string(NEXT + 20) + ":'" + turning.string() + "' --screenshot " +
                 std::to_string(NEXT + 60) + ":'" + after.string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("\tNo Comment"), std::string::npos) << "a command of the screens' scripts failed\n" << run.out;
    const size_t atMenu = run.out.find("> Source Script\\Startup\\Menu.tsc");
    const size_t atBonus = run.out.find("> Source Script\\Startup\\Bonus.tsc");
    ASSERT_NE(atMenu, std::string::npos) << run.out;
    ASSERT_NE(atBonus, std::string::npos) << run.out;
    EXPECT_LT(atMenu, atBonus);
    EXPECT_NE(run.out.find("> Source Script\\Startup\\Menu.tsc", atBonus), std::string::npos) << "QUIT: back to the menu\n"
                                                                                               << run.out;

    PommetPicture r, t, a;
    ASSERT_TRUE(r.Read(rest));
    ASSERT_TRUE(t.Read(turning));
    ASSERT_TRUE(a.Read(after));
    // At rest: the padlock (movie 12, locked) left, the credits in the middle, the first movie
    // right; the four buttons below.
    const Region lockLeft = Find(r, 0, 100, 213, 330, IsGrey), credits = Find(r, 213, 100, 427, 330, IsRed),
                 firstRight = Find(r, 427, 100, 640, 330, IsGreen);
    EXPECT_GT(lockLeft.count, 1000);
    EXPECT_GT(credits.count, 2000);
    EXPECT_GT(firstRight.count, 1000);
    EXPECT_GT(Find(r, 0, 360, 640, 460, IsPlate).count, 3000) << "the buttons";
    // Turning, a third of a second on: the credits slide left.
    const Region sliding = Find(t, 0, 100, 640, 330, IsRed);
    EXPECT_GT(sliding.count, 1000);
    EXPECT_LT(sliding.x, credits.x - 50.0);
    EXPECT_GT(sliding.x, Find(a, 0, 100, 213, 330, IsRed).x + 20.0) << "not yet one place on";
    // At rest again, the panels repainted one item on: the credits left, the first movie in
    // the middle, the second movie (locked) right.
    EXPECT_GT(Find(a, 0, 100, 213, 330, IsRed).count, 1000);
    EXPECT_GT(Find(a, 213, 100, 427, 330, IsGreen).count, 2000);
    EXPECT_GT(Find(a, 427, 100, 640, 330, IsGrey).count, 1000);
    if (!HasFailure()) fs::remove_all(dir);
}

} // namespace SampleGallery_testSuite
