// The end-to-end runs' way past the wrist-strap screen (Support/PommetRun.h), on a copy of the
// sample whose Boot.tsc shows it after its music, as the boot of the game does: a run through
// RunPommetQuiet / RunPommetIn gets A on the first frame the screen takes it and its frames
// count the game's; without a press the screen holds until its 20.5 s and the game goes on.
#include "HostGx.h"
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace PommetStrap_testSuite {

namespace {

namespace fs = std::filesystem;

// A copy of the sample whose boot script ends with the strap screen.
fs::path StrapData(const fs::path& dir)
{
    const fs::path data = dir / "data";
    fs::remove_all(data);
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    fs::remove(data / "Boot.csc");     // the plain script is read
    std::ofstream(data / "Boot.tsc", std::ios::app | std::ios::binary)
        << "\r\nOpenWristStrapBF WristStrap WristStrap Strap\r\nDisplayWristStrapImage WristStrap Strap\r\nCloseWristStrapBF\r\n";
    return data;
}

// The game shows its green ground at (60, 300); the screen does not.
// NOTE: in this boot the start script runs while the boot script waits for the screen's big
// file, and its loads release the screen's pictures: the screen is black, not the notice. The
// frames it holds are what these runs need.
bool ShowsGame(const PommetPicture& p)
{
    const u8* c = p.At(60, 440);   // the slab in front of the hill
    return c[1] > c[2] && c[1] > 100;
}

class PommetStrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(testing::TempDir()) / ("pommet_strap_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = StrapData(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Shot(int frame, const std::string& name) const
    {
        return " --screenshot " + std::to_string(frame) + ":" + (dir / name).string();
    }
    PommetPicture Read(const std::string& name) const
    {
        PommetPicture p;
        EXPECT_TRUE(p.Read(dir / name)) << name;
        if (p.rgb.empty()) p.rgb.assign(640 * 480 * 3, 0), p.w = 640, p.h = 480;
        return p;
    }
    fs::path dir, data;
};

} // namespace

// Through the helper a run's frame 30 is the game's 30th, as on the sample without the screen,
// on the virtual clock (one press, the frames moved on) and off it (A held over a window).
TEST_F(PommetStrap, RunsGetPastTheScreenAndCountTheGamesFrames)
{
    EXPECT_TRUE(BootShowsStrap(data));
    EXPECT_FALSE(BootShowsStrap(dir));
    const std::string args = "--headless --frames 40 --data " + data.string();
    ASSERT_EQ(RunPommetQuiet(args + " --virtual-clock" + Shot(30, "virtual.png")), 0);
    ASSERT_EQ(RunPommetQuiet(args + Shot(30, "wall.png")), 0);
    // The plain sample's Boot.tsc is left to the lead to change: compared as a copy without the screen.
    const fs::path plain = dir / "plain";
    fs::copy(POMMET_SAMPLE_DATA, plain, fs::copy_options::recursive);
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 40 --data " + plain.string() + Shot(30, "plain.png")), 0);
    const PommetPicture shown = Read("virtual.png"), wall = Read("wall.png"), game = Read("plain.png");
    EXPECT_TRUE(ShowsGame(shown));
    EXPECT_TRUE(ShowsGame(wall));
    EXPECT_TRUE(ShowsGame(game));
    // The same view: a few pixels of the moving objects may differ.
    size_t differ = 0;
    for (size_t i = 0; i < shown.rgb.size() && i < game.rgb.size(); i += 3)
        differ += std::abs(int(shown.rgb[i + 1]) - int(game.rgb[i + 1])) > 24;
    EXPECT_LT(differ, size_t(640 * 480 / 20)) << "the game's frame 30 is not what the run's frame 30 shows";

    // An input file of the run's own: its events are moved on with the frames, after the press.
    const fs::path input = dir / "in.txt";
    std::ofstream(input) << "# own\n5 0 pointer 0.5 0.5\n";
    const std::string moved = PommetStrapArgs("--virtual-clock --input " + input.string() + " --data " + data.string());
    EXPECT_NE(moved.find(input.string() + ".strap"), std::string::npos) << moved;
    std::ifstream in(input.string() + ".strap");
    std::stringstream text;
    text << in.rdbuf();
    const StrapTiming t = PommetStrapTiming(false);
    const std::string expected = "1 0 connect\n" + std::to_string(t.Press()) + " 0 buttons 0x800\n" +
                                 std::to_string(t.Press() + 1) + " 0 buttons 0\n" + std::to_string(5 + t.Frames()) +
                                 " 0 pointer 0.5 0.5\n";
    EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
}

// The press comes on the first frame the screen takes A: a frame earlier leaves it up. When this
// fails after the sample's start script loads more, kStrapLoadFrames60/50 move by the difference.
TEST_F(PommetStrap, ThePressIsTheFirstFrameTheScreenTakes)
{
    for (bool pal50 : {false, true}) {
        SCOPED_TRACE(pal50 ? "pal50" : "60 Hz");
        const StrapTiming t = PommetStrapTiming(pal50);
        const std::string video = pal50 ? " --video pal50" : "";
        for (unsigned press : {t.Press() - 1, t.Press()}) {
            const fs::path input = dir / "early.txt";
            std::ofstream(input) << "1 0 connect\n" << press << " 0 buttons 0x800\n" << press + 1 << " 0 buttons 0\n";
            const unsigned after = t.Press() + t.fadeOut + 10;
            ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock" + video + " --frames " + std::to_string(after + 1) +
                                         " --input " + input.string() + " --data " + data.string() +
                                         Shot(int(t.loadFrames + 20), "up.png") + Shot(int(after), "after.png"),
                                     120, StrapRun::ByTest),
                      0);
            EXPECT_FALSE(ShowsGame(Read("up.png")));
            if (press < t.Press()) {
                EXPECT_FALSE(ShowsGame(Read("after.png"))) << "A on frame " << press << " ended the screen";
            } else {
                EXPECT_TRUE(ShowsGame(Read("after.png"))) << "A on frame " << press << " left the screen up";
            }
        }
    }
}

// With no input the screen holds to its 20.5 s, then the game goes on: the plain run.
TEST_F(PommetStrap, WithoutAPressTheScreenHoldsItsTimeThenTheGameGoesOn)
{
    const StrapTiming t = PommetStrapTiming(false);
    // 20.5 s counted at the screen's 30 frames a second, and its fade-out.
    const int end = int(t.loadFrames + 15 + 1 + 20 * 30 + t.fadeOut);
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames " + std::to_string(end + 20) + " --data " +
                                 data.string() + Shot(end - 20, "held.png") + Shot(end + 15, "game.png"),
                             240, StrapRun::ByTest),
              0);
    EXPECT_FALSE(ShowsGame(Read("held.png")));
    EXPECT_TRUE(ShowsGame(Read("game.png")));
}

} // namespace PommetStrap_testSuite
