// The sample's level 10, the town, and the save file on the program: "LaunchLevel Country1"
// at the end of the hub's script, once the hub's saving notice is over, fades the hub to black in a second of the run's frame time
// (fixed at 1/30 s by "SetFrame 2"), tears it down and runs "Script\Scenery\Country1.tsc",
// whose logic agent's explanation fades the town in; "SaveCurrentData" writes the 8,248-byte "save" that the next run's start
// loads; "Mute music" leaves the music out while the bark stays.
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace SampleTown_testSuite {

namespace fs = std::filesystem;

fs::path TempFolder(const std::string& tag)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_town_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

double Mean(const PommetPicture& p)
{
    double sum = 0.0;
    for (u8 v : p.rgb) sum += v;
    return p.rgb.empty() ? 0.0 : sum / double(p.rgb.size());
}

// The mean red, green and blue of a box of the picture.
std::vector<double> BoxColour(const PommetPicture& p, u32 x0, u32 y0, u32 x1, u32 y1)
{
    std::vector<double> c(3, 0.0);
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x)
            for (int k = 0; k < 3; ++k) c[k] += p.At(x, y)[k];
    for (double& v : c) v /= double((x1 - x0) * (y1 - y0));
    return c;
}

TEST(SampleTownE2E, LaunchingTheTownFadesTheHubOutAndTheTownIn)
{
    const fs::path dir = TempFolder("launch");
    // The launch at the end of the hub's script waits for the hub's fade-in (1 s) and the new
    // profile's saving notice (5 s): its fade-out starts about frame 168, 0.5 s later is frame
    // 183; the hub is black at about frame 199, the town's script runs a few frames later and
    // its fade-in lasts 1 s.
    const int start = 167, half = start + 16, during = start + 33 + 20, after = start + 33 + 45;
    const std::string shots = " --screenshot " + std::to_string(half) + ":'" + (dir / "half.png").string() + "'" +
                              " --screenshot " + std::to_string(during) + ":'" + (dir / "during.png").string() + "'" +
                              " --screenshot " + std::to_string(after) + ":'" + (dir / "after.png").string() + "'";
    // The frame time is fixed as the hub's script begins, so the hub's launch keeps its frames.
    const std::string common = "--headless --virtual-clock --frames " + std::to_string(after + 2) + " --nand '" +
                               (dir / "nand").string() + "'";
    const fs::path data = dir / "data", hubData = dir / "hubdata";
    fs::copy(POMMET_SAMPLE_DATA, hubData, fs::copy_options::recursive);
    ASSERT_TRUE(RewriteSampleStart(hubData, "OpenBF Sample\n", "SetFrame 2\nOpenBF Sample\n"));
    fs::copy(hubData, data, fs::copy_options::recursive);
    ASSERT_TRUE(AppendToSampleStart(data, "LaunchLevel Country1"));
    const PommetRunOut launched = RunPommetIn(dir, common + " --data '" + data.string() + "' --console" + shots);
    ASSERT_EQ(launched.code, 0) << launched.out;
    EXPECT_NE(launched.out.find("> Source Script\\Scenery\\Country1.tsc"), std::string::npos);
    EXPECT_NE(launched.out.find("> ExplainTheGame"), std::string::npos);
    EXPECT_EQ(launched.out.find("\tNo Comment"), std::string::npos) << "a command of the town's script failed";
    PommetPicture half_, during_, after_;
    ASSERT_TRUE(half_.Read(dir / "half.png"));
    ASSERT_TRUE(during_.Read(dir / "during.png"));
    ASSERT_TRUE(after_.Read(dir / "after.png"));

    const fs::path hubDir = TempFolder("hub");
    const PommetRunOut hub = RunPommetIn(hubDir, common + " --data '" + hubData.string() + "' --screenshot " + std::to_string(half) + ":'" +
                                                     (hubDir / "hub.png").string() + "'");
    ASSERT_EQ(hub.code, 0) << hub.out;
    PommetPicture hub_;
    ASSERT_TRUE(hub_.Read(hubDir / "hub.png"));
    const double ratio = Mean(half_) / Mean(hub_);
    EXPECT_GT(ratio, 0.35) << "more than half dark at 0.5 s";
    EXPECT_LT(ratio, 0.65) << "less than half dark at 0.5 s";

    // The town: its red house in the middle of the picture, its sandy ground below, fading in.
    const std::vector<double> house = BoxColour(after_, 280, 100, 360, 180);
    EXPECT_GT(house[0], 2.0 * house[1]) << "no red house";
    EXPECT_GT(house[0], 2.0 * house[2]) << "no red house";
    const std::vector<double> houseDuring = BoxColour(during_, 280, 100, 360, 180);
    EXPECT_LT(houseDuring[0], house[0] * 0.8) << "not fading in";
    EXPECT_GT(houseDuring[0], house[0] * 0.2) << "not fading in";
    EXPECT_GT(houseDuring[0], 1.5 * houseDuring[1]);
    fs::remove_all(dir);
    fs::remove_all(hubDir);
}

TEST(SampleTownE2E, SaveCurrentDataWritesTheSaveThatTheNextRunLoads)
{
    const fs::path dir = TempFolder("save");
    const std::string nand = " --nand '" + (dir / "nand").string() + "'";
    const PommetRunOut first = RunPommetIn(dir, "--headless --virtual-clock --frames 10" + nand + " --exec 'SaveCurrentData'");
    ASSERT_EQ(first.code, 0) << first.out;
    std::ifstream in(dir / "nand" / "title" / "pommet" / "save", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 8248u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\1", 4));
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x08\x10\x15\x01", 4));
    const PommetRunOut second = RunPommetIn(dir, "--headless --virtual-clock --frames 5 --console" + nand);
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_NE(second.out.find("MenuManager : save loaded, status 1"), std::string::npos);
    fs::remove_all(dir);
}

TEST(SampleTownE2E, MuteMusicLeavesTheBark)
{
    const fs::path dir = TempFolder("mute");
    const fs::path wav = dir / "mix.wav";
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 300 --nand '" + (dir / "nand").string() +
                                                  "' --audio-out '" + wav.string() + "' --exec 'Mute music'");
    ASSERT_EQ(run.code, 0) << run.out;
    std::ifstream in(wav, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(b.size(), 44u);
    int widest = 0, loudest = 0;
    for (size_t i = 44; i + 3 < b.size(); i += 4) {
        const int l = s16(u16(u8(b[i])) | u16(u8(b[i + 1])) << 8), r = s16(u16(u8(b[i + 2])) | u16(u8(b[i + 3])) << 8);
        widest = std::max(widest, std::abs(l - r));
        loudest = std::max(loudest, std::abs(l));
    }
    // The music is stereo; what is left is the bark, the same on both sides (the muted
    // music's floor of -90 dB leaves at most one step between them).
    EXPECT_LE(widest, 1) << "the music still plays";
    EXPECT_GT(loudest, 1000) << "the bark is gone too";
    fs::remove_all(dir);
}

} // namespace SampleTown_testSuite
