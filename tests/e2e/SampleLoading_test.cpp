// Background loading in the program: the hub's level script streams the common sounds' big
// file with "OpenBF CommonSound StreamGameAgent_Z"; while it loads the hourglass covers the
// screen (the system data's "BACKGROUND" and a "HOURGLASS%d" frame in the lower left corner),
// and afterwards the hub shows again. Without background-read mode nothing is drawn.
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace SampleLoading_testSuite {

namespace fs = std::filesystem;

const char* const BLOCK = "OpenBF CommonSound StreamGameAgent_Z\nLoadCommonSound\nDontFreezeDisplay";

fs::path DataCopy(const std::string& tag)
{
    const fs::path dir = testing::TempDir() + "pommet_loading_" + tag + "_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::copy(POMMET_SAMPLE_DATA, dir, fs::copy_options::recursive);
    return dir;
}

// The hourglass's sand (its frames are drawn at half intensity times the material's white).
bool IsSand(const u8* p) { return p[0] > 150 && p[1] > 120 && p[2] < 110 && p[0] > p[2] + 80; }
// The loading background: dark blue.
bool IsBackground(const u8* p) { return p[0] < 50 && p[1] < 70 && p[2] > 40 && p[2] < 140 && p[2] > p[0] + 20; }

int CountIn(const PommetPicture& pic, bool (*is)(const u8*), u32 x0, u32 y0, u32 x1, u32 y1)
{
    int n = 0;
    for (u32 y = y0; y < y1 && y < pic.h; ++y)
        for (u32 x = x0; x < x1 && x < pic.w; ++x) n += is(pic.At(x, y));
    return n;
}

constexpr int LOADING_FRAME = 21;   // the common sounds stream in (frames 19 to 22)
constexpr int HUB_FRAME = 120;      // loaded, the opening cut-scene over: the hub again

// The plain sample's hub, opening included ("--define HUB" named by the run).
TEST(PommetE2E, TheHourglassShowsWhileTheHubsCommonSoundsLoad)
{
    const fs::path dir = testing::TempDir() + "pommet_loading_on_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const PommetRunOut r = RunPommetIn(dir, "--headless --virtual-clock --frames " + std::to_string(HUB_FRAME + 2) +
                                                " --console --define HUB --screenshot " +
                                                std::to_string(LOADING_FRAME) + ":" + (dir / "loading.png").string() +
                                                " --screenshot " + std::to_string(HUB_FRAME) + ":" +
                                                (dir / "hub.png").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("OpenBF : \\BigFiles\\CommonSound.DBR loaded, 27 objects"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> LoadCommonSound"), std::string::npos);
    PommetPicture loading, hub;
    ASSERT_TRUE(loading.Read(dir / "loading.png"));
    ASSERT_TRUE(hub.Read(dir / "hub.png"));
    // The frame at (33, 353)-(128, 448) holds sand; none outside it; the background elsewhere.
    EXPECT_GT(CountIn(loading, IsSand, 33, 353, 128, 448), 300);
    EXPECT_EQ(CountIn(loading, IsSand, 140, 0, 640, 480), 0);
    EXPECT_GT(CountIn(loading, IsBackground, 140, 0, 640, 340), 140000);
    // Afterwards the hub (its HUD button, orange too, lies in that corner).
    EXPECT_GT(CountIn(loading, IsBackground, 33, 353, 128, 448), 2000);
    EXPECT_LT(CountIn(hub, IsBackground, 33, 353, 128, 448), 500);
    EXPECT_LT(CountIn(hub, IsBackground, 140, 0, 640, 340), 20000);
    fs::remove_all(dir);
}

// The boot script without "EnableBF Read", the start script only the common sounds' lines:
// the stream agent shows its hourglass, which draws nothing in that mode.
TEST(PommetE2E, OutsideBackgroundReadModeNoHourglassIsDrawn)
{
    const fs::path dir = DataCopy("off");
    {
        std::ifstream in(dir / "Boot.tsc", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find("EnableBF Read\n");
        ASSERT_NE(at, std::string::npos);
        s.erase(at, 14);
        in.close();
        std::ofstream(dir / "Boot.tsc", std::ios::binary | std::ios::trunc) << s;
        fs::remove(dir / "Boot.csc");
        std::ofstream(dir / "Script" / "Startup" / "Start.tsc", std::ios::binary | std::ios::trunc)
            << BLOCK << "\n";
        fs::remove(dir / "Script" / "Startup" / "Start.csc");
    }
    std::ofstream(dir / "input.txt") << "1 0 connect\n53 0 buttons 0x800\n54 0 buttons 0\n";
    std::string shots;
    for (int f = 4; f <= 156; f += 4)
        shots += " --screenshot " + std::to_string(f) + ":" + (dir / ("s" + std::to_string(f) + ".png")).string();
    const PommetRunOut r = RunPommetIn(dir,
                                       "--headless --virtual-clock --frames 160 --console --input " +
                                           (dir / "input.txt").string() + " --data " + dir.string() + shots,
                                       StrapRun::ByTest);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("OpenBF : \\BigFiles\\CommonSound.DBR loaded, 27 objects"), std::string::npos) << r.out;
    for (int f = 4; f <= 156; f += 4) {
        SCOPED_TRACE(f);
        PommetPicture pic;
        ASSERT_TRUE(pic.Read(dir / ("s" + std::to_string(f) + ".png")));
        EXPECT_EQ(CountIn(pic, IsSand, 33, 353, 128, 448), 0);
        EXPECT_LT(CountIn(pic, IsBackground, 140, 0, 640, 340), 20000);
    }
    fs::remove_all(dir);
}

} // namespace SampleLoading_testSuite
