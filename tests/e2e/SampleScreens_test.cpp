// The sample's front-end screens on the program: a data copy whose start script goes to the
// profile screen, with a valid save in the flash folder (written by the save manager from
// the data kit's record). The mouse picks profile 1, the main menu follows; pointing at START
// shows its help text, MOVIES launches level 5.
#include "Support/LogicTestEnv.h"
#include "Support/PommetRun.h"
#include "SaveWriters.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace SampleScreens_testSuite {

namespace fs = std::filesystem;

// A valid save (profile 1 started) in the flash folder nand, with its banner.
void PutValidSave(const fs::path& nand)
{
    SaveFileRecord rec;
    rec.Byte(SaveData::SLOT_OFFSET, 1);
    {
        // The banner is made from the sample's pictures, as the program makes it.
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
    ASSERT_EQ(fs::file_size(nand / "title" / "pommet" / "save"), 8248u);
}

// Pale plates of the buttons, white help text.
bool IsPlate(const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 100 && p[2] < 220; }
bool IsWhite(const u8* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
int Count(const PommetPicture& pic, u32 x0, u32 y0, u32 x1, u32 y1, bool (*what)(const u8*))
{
    int n = 0;
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x) n += what(pic.At(x, y));
    return n;
}

TEST(SampleFrontEndE2E, TheMouseGoesFromTheProfileScreenThroughTheMenuToTheMovies)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_frontend_" + std::to_string(getpid()));
    ASSERT_TRUE(SampleDataToProfileScreen(dir));
    PutValidSave(dir / "nand");
    // The profile screen is in by frame 250; profile 1 (160, 144) is clicked at 270, the menu
    // is in by 400; START (320, 96) is pointed at from 420, MOVIES (192, 307) clicked at 560.
    const fs::path input = dir / "input.txt";
    std::ofstream(input) << "1 0 connect\n"
                            "255 0 pointer -0.5 -0.4\n270 0 buttons 0x800\n273 0 buttons 0\n"
                            "420 0 pointer 0 -0.6\n540 0 pointer -0.4 0.28\n560 0 buttons 0x800\n563 0 buttons 0\n";
    const fs::path profile = dir / "profile.png", menu = dir / "menu.png", hover = dir / "hover.png";
    const PommetRunOut run = RunPommetIn(
        dir, "--headless --virtual-clock --frames 700 --console --data '" + (dir / "data").string() + "' --nand '" +
                 (dir / "nand").string() + "' --input '" + input.string() + "' --exec 'StopMUsic SampleMusic'" +
                 " --screenshot 260:'" + profile.string() + "' --screenshot 415:'" + menu.string() +
                 "' --screenshot 530:'" + hover.string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("MenuManager : save loaded, status 1"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\tNo Comment"), std::string::npos) << "a command of the screens' scripts failed\n" << run.out;
    const size_t atProfile = run.out.find("> Source Script\\Startup\\Profile.tsc");
    const size_t atMenu = run.out.find("> Source Script\\Startup\\Menu.tsc");
    const size_t atBonus = run.out.find("> Source Script\\Startup\\Bonus.tsc");
    ASSERT_NE(atProfile, std::string::npos) << run.out;
    ASSERT_NE(atMenu, std::string::npos) << run.out;
    ASSERT_NE(atBonus, std::string::npos) << run.out;
    EXPECT_LT(atProfile, atMenu);
    EXPECT_LT(atMenu, atBonus);
    EXPECT_EQ(run.out.find("> Source Script\\", atBonus + 1), std::string::npos) << "the run ends in level 5";

    PommetPicture p, m, h;
    ASSERT_TRUE(p.Read(profile));
    ASSERT_TRUE(m.Read(menu));
    ASSERT_TRUE(h.Read(hover));
    // The profile screen: the plate of profile 2 in the middle of the upper row, nothing at
    // the menu's START above it.
    EXPECT_GT(Count(p, 300, 130, 340, 160, IsPlate), 600);
    EXPECT_LT(Count(p, 300, 80, 340, 100, IsPlate), 50);
    // The menu: START and MOVIES; its help line is empty until START is pointed at.
    for (const PommetPicture* pic : {&m, &h}) {
        EXPECT_GT(Count(*pic, 270, 80, 370, 110, IsPlate), 1000);
        EXPECT_GT(Count(*pic, 140, 290, 240, 320, IsPlate), 1000);
        EXPECT_LT(Count(*pic, 300, 130, 340, 160, IsPlate), 50);
    }
    EXPECT_LT(Count(m, 0, 400, 640, 445, IsWhite), 20);
    EXPECT_GT(Count(h, 0, 400, 640, 445, IsWhite), 150) << "no help text";
    fs::remove_all(dir);
}

} // namespace SampleScreens_testSuite
