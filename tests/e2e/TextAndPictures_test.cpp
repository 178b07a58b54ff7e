// pommet from end to end: the frame-rate text, the picture commands and the wrist-strap notice.
#include "ScriptWriter.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder with the sample's big files and boot script, and a start script of our own.
fs::path SampleCopy(const char* tag, const std::vector<std::string>& start)
{
    const fs::path dir = testing::TempDir() + "pommet_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir / "Script" / "Startup");
    fs::copy(fs::path(POMMET_SAMPLE_DATA) / "BigFiles", dir / "BigFiles", fs::copy_options::recursive);
    fs::copy_file(fs::path(POMMET_SAMPLE_DATA) / "Boot.tsc", dir / "Boot.tsc");
    EXPECT_TRUE(WriteScript(dir / "Script" / "Startup" / "Start.tsc", ScriptText(start)));
    return dir;
}

const std::vector<std::string> kSampleStart = {"OpenBF Sample", "OpenBF SampleWorld", "SetGame Town 1",
                                               "ActivateGame Town"};

} // namespace

TEST(PommetE2E, DisplayFpsWritesTheFrameRateInTheTopLeftCorner)
{
    const fs::path dir = testing::TempDir() + "pommet_fps_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path with = dir / "fps.png", without = dir / "plain.png";
    PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames 30 --exec DisplayFps --screenshot 20:" + with.string());
    ASSERT_EQ(r.code, 0) << r.out;
    r = RunPommetIn(dir, "--headless --virtual-clock --frames 30 --screenshot 20:" + without.string());
    ASSERT_EQ(r.code, 0) << r.out;
    PommetPicture a, b;
    ASSERT_TRUE(a.Read(with));
    ASSERT_TRUE(b.Read(without));
    // The yellow text "FPS ..." sits in the box (16, 16)-(88, 24) (the video copy's vertical
    // filter spreads it over three more lines each way); nothing yellow without the command.
    auto yellow = [](const u8* p) { return p[0] > 150 && p[1] > 150 && p[2] < 150; };
    int inBox = 0, outside = 0;
    for (u32 y = 0; y < 60; ++y)
        for (u32 x = 0; x < 200; ++x) {
            EXPECT_FALSE(yellow(b.At(x, y))) << x << "," << y;
            if (!yellow(a.At(x, y))) continue;
            if (x >= 14 && x < 106 && y >= 12 && y < 28) ++inBox;
            else ++outside;
        }
    fs::remove_all(dir);
    EXPECT_GT(inBox, 30);
    EXPECT_EQ(outside, 0);
}

TEST(PommetE2E, DisplayImageShowsTheSamplePicture)
{
    std::vector<std::string> start = kSampleStart;
    start.push_back("DisplayImage SamplePicture");
    const fs::path dir = SampleCopy("picture", start);
    std::string args = "--headless --virtual-clock --console --frames 120 --data " + dir.string();
    for (int f = 4; f <= 90; f += 2) args += " --screenshot " + std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string();
    const PommetRunOut r = RunPommetIn(dir, args);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("> DisplayImage SamplePicture"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[DB ImageName]"), std::string::npos) << r.out;   // no help: the picture was found
    // Some frame shows the picture at full strength: a red band at (5, 5), a green one at (45, 5).
    bool shown = false;
    for (int f = 4; f <= 90 && !shown; f += 2) {
        PommetPicture p;
        if (!p.Read(dir / (std::to_string(f) + ".png"))) continue;
        const u8 *red = p.At(5, 5), *green = p.At(45, 5);
        shown = red[0] > 180 && red[1] < 110 && green[1] > 130 && green[0] < 110;
    }
    fs::remove_all(dir);
    EXPECT_TRUE(shown);
}

TEST(PommetE2E, TheWristStrapCommandsRunFromAScriptWithoutAMessage)
{
    std::vector<std::string> start = kSampleStart;
    for (const char* line : {"OpenWristStrapBF WristStrap WristStrap Strap", "DisplayWristStrapImage WristStrap Strap",
                             "CloseWristStrapBF", "Exit"})
        start.push_back(line);
    const fs::path dir = SampleCopy("strap", start);
    const fs::path shot = dir / "strap.png";
    const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --console --frames 2000 --language fr --data " + dir.string() +
                                     " --screenshot 400:" + shot.string());
    PommetPicture p;
    const bool read = p.Read(shot);
    fs::remove_all(dir);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("> CloseWristStrapBF"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("No Comment"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("refused"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> OpenBF DATA\\LOAD\\LANG3\\WristStrap"), std::string::npos) << r.out;
    ASSERT_TRUE(read);
    // The notice: its dark blue ground and the white remote in the middle.
    const u8 *ground = p.At(100, 200), *remote = p.At(320, 150);
    EXPECT_LT(ground[0], 60);
    EXPECT_GT(ground[2], 60);
    EXPECT_GT(remote[0], 200);
    EXPECT_GT(remote[2], 200);
}
