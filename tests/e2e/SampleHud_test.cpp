// The hub's HUD as the program builds it: the start script registers the two layouts and runs
// "InitInGame SampleHub 1"; the 4:3 picture shows the framed button in the lower left corner,
// the 16:9 one in the lower right (its own layout), and a scripted pointer on the button plays
// the button's hover animation (the dog stands up over the top of its frame), one beside it
// does not.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace SampleHud_testSuite {

namespace fs = std::filesystem;

// A copy of the built sample data, its start script ending with line when there is one.
fs::path HudCopy(const std::string& tag, const std::string& line)
{
    const fs::path dir = testing::TempDir() + "pommet_hud_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    if (!line.empty()) {
        EXPECT_TRUE(AppendToSampleStart(dir, line));
    }
    return dir;
}

// The frame's teal, lit: low red, high green and blue.
bool IsFrameTeal(const u8* p) { return p[0] < 160 && p[1] > 200 && p[2] > 200; }
// The dog's light orange fur.
bool IsFur(const u8* p) { return p[0] > 200 && p[1] > 120 && p[1] < 220 && p[2] < 140; }

// Teal pixels in the box [x0, x1) x [y0, y1).
int TealIn(const PommetPicture& pic, u32 x0, u32 y0, u32 x1, u32 y1)
{
    int n = 0;
    for (u32 y = y0; y < y1 && y < pic.h; ++y)
        for (u32 x = x0; x < x1 && x < pic.w; ++x) n += IsFrameTeal(pic.At(x, y));
    return n;
}

TEST(PommetE2E, TheHubHudPutsItsButtonInTheCornerOfEachAspect)
{
    struct Case {
        const char* aspect;
        bool left;      // the button's corner
    };
    for (const Case& c : {Case{"4:3", true}, Case{"16:9", false}}) {
        SCOPED_TRACE(c.aspect);
        const fs::path dir = HudCopy(c.left ? "43" : "169", "");
        const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 122 --aspect " + std::string(c.aspect) +
                                                    " --data " + dir.string() + " --exec 'StopMUsic SampleMusic' --screenshot 120:" +
                                                    (dir / "shot.png").string());
        EXPECT_EQ(r.code, 0) << r.out;
        PommetPicture pic;
        ASSERT_TRUE(pic.Read(dir / "shot.png"));
        ASSERT_EQ(pic.w, 640u);
        // Past the hub's fade-in from black (its HUD shows from about frame 90): the frame fills
        // about a fifth of the width near the bottom of its corner.
        const int left = TealIn(pic, 0, 300, 200, 470), right = TealIn(pic, 440, 280, 640, 470);
        if (c.left) {
            EXPECT_GT(left, 5000);
            EXPECT_EQ(right, 0);
        } else {
            EXPECT_GT(right, 5000);
            EXPECT_EQ(left, 0);
        }
        fs::remove_all(dir);
    }
}

TEST(PommetE2E, APointerOnTheHubButtonPlaysItsHoverAnimation)
{
    // The hand look shown for player 1, as a screen's preparation does; remote 0 points on the
    // button (96, 384) or beside it, on its frame (50, 440).
    const fs::path dir = HudCopy("hover", "ChangeCursorState Hand");
    struct Run {
        const char* tag;
        const char* pointer;
    };
    PommetPicture pics[2];
    int k = 0;
    for (const Run& run : {Run{"on", "-0.7 0.6"}, Run{"off", "-0.84375 0.8333"}}) {
        SCOPED_TRACE(run.tag);
        const fs::path input = dir / (std::string(run.tag) + ".txt");
        std::ofstream(input) << "1 0 connect\n2 0 pointer " << run.pointer << "\n";
        const fs::path shot = dir / (std::string(run.tag) + ".png");
        const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 122 --data " + dir.string() +
                                                    " --input " + input.string() +
                                                    " --exec 'StopMUsic SampleMusic' --screenshot 120:" + shot.string());
        EXPECT_EQ(r.code, 0) << r.out;
        ASSERT_TRUE(pics[k++].Read(shot));
    }
    // Above the resting dog, inside the top of the frame and out of both cursors' plates: fur
    // only while the dog stands up.
    int furOn = 0, furOff = 0;
    for (u32 y = 300; y < 340; ++y)
        for (u32 x = 84; x < 110; ++x) {
            furOn += IsFur(pics[0].At(x, y));
            furOff += IsFur(pics[1].At(x, y));
        }
    EXPECT_GT(furOn, 200);
    EXPECT_EQ(furOff, 0);
    fs::remove_all(dir);
}

} // namespace SampleHud_testSuite
