// The HOME button on the plain sample: the wrist-strap screen of its boot bars the menu,
// so HOME shows the forbidden icon over it; its end allows the menu, which HOME then opens over
// the paused game; CLOSE returns to the game and MENU leaves the program with code 3.
#include "InputWriters.h"
#include "HostGx.h"
#include "Pad.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "TestPaths.h"

// This suite's own names, apart from the suites compiled with it in one unit.
namespace HomeMenuSuite {

namespace {

namespace fs = std::filesystem;

struct Picture {
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    bool Read(const fs::path& p) { return VIHostReadPng(p.c_str(), &rgb, &w, &h) && w == 640 && h == 480; }
    int R(int x, int y) const { return rgb[(size_t(y) * w + x) * 3]; }
    int G(int x, int y) const { return rgb[(size_t(y) * w + x) * 3 + 1]; }
    int B(int x, int y) const { return rgb[(size_t(y) * w + x) * 3 + 2]; }
};

TEST(HomeMenuE2E, IconOverTheStrapThenTheMenuClosesAndExitsToTheSystemMenu)
{
    const fs::path dir = testing::TempDir() + "pommet_home_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The strap screen holds from frame 8; HOME at 160 (barred: the icon), A at 200 ends
    // it. HOME at 300 opens the menu; the pointer on CLOSE and A close it; HOME again at 380 and
    // A on MENU leave the program. The pointer rests at the centre (RESET) otherwise.
    InputScriptWriter_Z in;
    in.Connect(1, 0).Pointer(1, 0, 0.0f, 0.0f);
    in.Buttons(160, 0, WPAD_BUTTON_HOME).Buttons(161, 0, 0);
    in.Buttons(200, 0, WPAD_BUTTON_A).Buttons(201, 0, 0);
    in.Buttons(300, 0, WPAD_BUTTON_HOME).Buttons(301, 0, 0);
    in.Pointer(345, 0, 0.658f, 0.0f).Buttons(347, 0, WPAD_BUTTON_A).Buttons(348, 0, 0);
    in.Buttons(380, 0, WPAD_BUTTON_HOME).Buttons(381, 0, 0);
    in.Pointer(410, 0, -0.658f, 0.0f).Buttons(412, 0, WPAD_BUTTON_A).Buttons(413, 0, 0);
    ASSERT_TRUE(in.WriteFile((dir / "in.txt").string()));
    // The run drives the boot's strap screen itself.
    const PommetRunOut run = RunPommetIn(dir,
                                         "--headless --virtual-clock --frames 600 --input " + (dir / "in.txt").string() +
                                             " --screenshot 180:" + (dir / "icon.png").string() + " --screenshot 340:" +
                                             (dir / "menu.png").string() + " --screenshot 365:" +
                                             (dir / "game.png").string(),
                                         StrapRun::ByTest);
    EXPECT_EQ(run.code, 3) << run.out;

    Picture icon, menu, game;
    ASSERT_TRUE(icon.Read(dir / "icon.png"));
    ASSERT_TRUE(menu.Read(dir / "menu.png"));
    ASSERT_TRUE(game.Read(dir / "game.png"));
    // The icon's red bar in the upper left corner (x -256..-200 of 304, y 132..188 of 228).
    EXPECT_GT(icon.R(80, 72), 180);
    EXPECT_LT(icon.G(80, 72), 80);
    // The three choices: MENU blue on the left, RESET lit under the pointer, CLOSE green.
    EXPECT_GT(menu.B(97, 205), 150);
    EXPECT_LT(menu.R(97, 205), 100);
    EXPECT_GT(menu.G(540, 205), 120);
    EXPECT_LT(menu.R(540, 205), 100);
    EXPECT_GT(menu.R(320, 205), 180);
    // Back in the game: the choices are gone.
    EXPECT_FALSE(game.G(540, 205) == menu.G(540, 205) && game.R(540, 205) == menu.R(540, 205) &&
                 game.B(540, 205) == menu.B(540, 205));
    EXPECT_FALSE(game.B(97, 205) == menu.B(97, 205) && game.R(97, 205) == menu.R(97, 205));
    fs::remove_all(dir);
}

} // namespace

} // namespace HomeMenuSuite
