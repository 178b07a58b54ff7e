// The gesture recorder on the sample: the hub's script makes it the logic agent and starts it;
// B held runs the recognition and three strokes of the remote to the left and one up list
// "LEFT", "LEFT", "LEFT", "UP" under "Basic movements :", one line of 8 pixels each from y = 50.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace SampleRecorder_testSuite {

namespace fs = std::filesystem;

// The list's light blue (0, 0.5, 1).
bool IsListBlue(const u8* p) { return p[0] < 60 && p[1] > 100 && p[1] < 160 && p[2] > 220; }

int BlueIn(const PommetPicture& pic, u32 x0, u32 y0, u32 x1, u32 y1)
{
    int n = 0;
    for (u32 y = y0; y < y1 && y < pic.h; ++y)
        for (u32 x = x0; x < x1 && x < pic.w; ++x) n += IsListBlue(pic.At(x, y));
    return n;
}

TEST(PommetE2E, TheRecorderListsThreeLeftsAndAnUpFromTheRemotesStrokes)
{
    const fs::path dir = testing::TempDir() + "pommet_recorder_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    ASSERT_TRUE(AppendToSampleStart(dir, "SetGameLogicAgent Town MovementRecorderLogicAgent"));
    ASSERT_TRUE(AppendToSampleStart(dir, "StartTheGame"));
    // B held from frame 300 (the screen runs by then); each stroke: 8 frames at -2 g, then rest.
    std::string input = "1 0 accel 0 0 0\n300 0 buttons 0x400\n";
    const char* strokes[] = {"-2 0", "-2 0", "-2 0", "0 -2"};
    for (int i = 0; i < 4; ++i) {
        const int f = 320 + 60 * i;
        input += std::to_string(f) + " 0 accel " + strokes[i] + " 0\n" + std::to_string(f + 8) + " 0 accel 0 0 0\n";
    }
    std::ofstream(dir / "input.txt") << input;
    const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 580 --data " + dir.string() +
                                                " --input " + (dir / "input.txt").string() + " --screenshot 570:" +
                                                (dir / "shot.png").string());
    EXPECT_EQ(r.code, 0) << r.out;
    PommetPicture pic;
    ASSERT_TRUE(pic.Read(dir / "shot.png"));
    ASSERT_EQ(pic.w, 640u);
    // Line i is drawn with its glyphs' lower edge at y = 50 + 8i: rows 42 + 8i to 49 + 8i, from
    // x = 350; "LEFT" reaches x = 382, "UP" stops at 366.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const u32 top = 42 + 8 * u32(i);
        EXPECT_GT(BlueIn(pic, 350, top, 366, top + 8), 8);
        if (i < 3) EXPECT_GT(BlueIn(pic, 366, top, 382, top + 8), 8);
        else EXPECT_EQ(BlueIn(pic, 366, top, 382, top + 8), 0);
    }
    EXPECT_EQ(BlueIn(pic, 340, 74, 400, 120), 0);    // no fifth line
    // The recording file of "test" is there, empty.
    EXPECT_TRUE(fs::exists(dir / "MOVEMENT" / "test.tmf"));
    fs::remove_all(dir);
}

} // namespace SampleRecorder_testSuite
