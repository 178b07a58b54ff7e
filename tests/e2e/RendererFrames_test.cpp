// pommet's renderer from end to end: the pictures of the first frames (the binary), and the
// frame pacing of the whole frame loop on the host clock (in process, on a clock the test
// moves, so that a loaded machine cannot fail it).
#include "Support/ProgramFixture.h"
#include "Support/SampleProgram.h"
#include "Support/FakeClock.h"
#include "Support/ReferencePicture.h"
#include "HostGx.h"
#include "Vi.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "Support/PommetRun.h"
#include "TestPaths.h"

TEST(PommetE2E, ScreenshotsShowBlackUntilFrameThreeThenTheClearedPicture)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_frames_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    // An empty data folder: no script loads a world, so nothing is drawn.
    std::string args = "--headless --virtual-clock --frames 6 --data " + (dir / "data").string();
    for (int f = 1; f <= 7; ++f) args += " --screenshot " + std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string();
    ASSERT_EQ(RunPommetQuiet(args, 60), 0);
    for (int f = 1; f <= 7; ++f) {
        SCOPED_TRACE(f);
        std::vector<u8> rgb;
        u32 w = 0, h = 0;
        ASSERT_TRUE(VIHostReadPng((dir / (std::to_string(f) + ".png")).string().c_str(), &rgb, &w, &h));
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(h, 480u);
        // Frames 1 to 3 are blanked; from frame 4 on the picture shows, and with nothing drawn
        // yet it is the colour the copies clear to: black.
        size_t lit = 0;
        for (u8 v : rgb) lit += v > 24;
        EXPECT_EQ(lit, 0u);
    }
    std::filesystem::remove_all(dir);
}

namespace {

// The first frame of the sample run after the hub's fade-in (its picture at full light and its
// HUD shown), as RGB (640 x 480); the run's own file is removed.
constexpr int kLitFrame = 90;
std::vector<u8> SampleLitFrame(const char* name)
{
    const std::filesystem::path dir = testing::TempDir() + "pommet_" + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "shot.png").string();
    EXPECT_EQ(RunPommetQuiet("--headless --virtual-clock --frames " + std::to_string(kLitFrame + 10) +
                                 " --screenshot " + std::to_string(kLitFrame) + ":" + shot, 60), 0);
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    EXPECT_TRUE(VIHostReadPng(shot.c_str(), &rgb, &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    std::filesystem::remove_all(dir);
    return rgb;
}

} // namespace

// The sample world's sky: the top of the lit frame shows its texture instead of the cleared picture.
TEST(PommetE2E, SampleSkyShowsItsTexture)
{
    const std::vector<u8> rgb = SampleLitFrame("sky");
    ASSERT_EQ(rgb.size(), size_t(640) * 480 * 3);
    // Sky colours along the top: blue dominates or the pixel is a white cloud; nothing is black.
    const size_t rows = 24;   // above the crate the camera frames
    size_t skyish = 0;
    for (size_t i = 0; i < rows * 640 * 3; i += 3) skyish += (rgb[i + 2] > rgb[i] && rgb[i + 2] > 150) || rgb[i] > 200;
    EXPECT_EQ(skyish, rows * 640);
}

class SampleScene : public SampleProgramTest {};

// The sample scene as the hub shows it once its fade-in is over: the hub's zone camera high
// behind the crate looks at the player dog on its plot; the textured, lit crate on the stone
// square and the green ground, the placed dog beside it, the wall behind, the sky above and the
// hub's HUD, the same picture as the reference. The dog plays its idle from the frame the
// streamed world is in, which the disc's thread decides: its rectangle is left out of the
// comparison.
TEST_F(SampleScene, PommetShowsTheCrateOnTheGroundAndTheDog)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    Frame();
    ScreenRect dog;
    ASSERT_TRUE(DogScreenRect(dog));
    const std::vector<u8> rgb = SampleLitFrame("scene");
    ASSERT_EQ(rgb.size(), size_t(640) * 480 * 3);
    auto at = [&rgb](int x, int y) { return &rgb[(size_t(y) * 640 + size_t(x)) * 3]; };
    SCOPED_TRACE("dog rectangle " + std::to_string(dog.x0) + "," + std::to_string(dog.y0) + " " +
                 std::to_string(dog.x1) + "," + std::to_string(dog.y1));
    // The crate stands below the middle of the picture (the hub's cursor is on the middle):
    // stone, neither sky-blue nor black.
    const u8* c = at(400, 300);
    EXPECT_FALSE(c[2] > c[0] + 40) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    EXPECT_GT(int(c[0]) + c[1] + c[2], 60);
    // The ground below it is green.
    const u8* g = at(320, 470);
    EXPECT_GT(g[1], g[2]) << int(g[0]) << "," << int(g[1]) << "," << int(g[2]);
    EXPECT_GT(g[1], g[0]);
    // Somewhere in the picture the dog's fur: orange, red well above blue.
    size_t fur = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) fur += rgb[i] > 120 && rgb[i] > rgb[i + 2] + 60 && rgb[i + 1] > rgb[i + 2];
    EXPECT_GT(fur, 200u);
    ExpectLikeReference(rgb, std::filesystem::path(POMMET_SOURCE_DIR) / "tests" / "e2e" / "ref" / "scene.png", 0, 480, dog);
}

class FramePacing : public ProgramTest {
protected:
    // Thirty frames of the main loop with the frame limiter (the game's default option bit),
    // every sleep waking a quarter field late: each frame still lasts two fields.
    void RunFrames(u32 tvFormat, u32 flags, double rate)
    {
        VIHostSetTvFormat(tvFormat);
        ASSERT_TRUE(StartProgram());
        gData.m_nFlags |= flags;
        const s64 field = s64(std::llround(1e9 / rate));
        FakeClock clock;
        clock.SetLateness(field / 4);
        VIHostSetVirtualRetrace(false);
        const u32 before = HostVIGetRetraceCount();
        for (int i = 0; i < 30; ++i) {
            _CoreMainLoop();
            EXPECT_FALSE(EndFrame());
        }
        EXPECT_GE(HostVIGetRetraceCount() - before, 60u);
        EXPECT_GE(clock.Now(), 60 * field);
        // Without the limiter the same frames take one field each.
        gData.m_nFlags &= ~FLAG_FRAME_LIMITER;
        const s64 limited = clock.Now();
        for (int i = 0; i < 30; ++i) _CoreMainLoop();
        EXPECT_LT(clock.Now() - limited, 31 * field);
    }
};

TEST_F(FramePacing, AtMostThirtyFramesASecondAt60Hz)
{
    RunFrames(VI_NTSC, FLAG_FRAME_LIMITER, 59.94);
}

TEST_F(FramePacing, AtMostTwentyFiveFramesASecondAt50Hz)
{
    RunFrames(VI_PAL, FLAG_FRAME_LIMITER | FLAG_50HZ, 50.0);
}
