// The sample's boot shows the wrist-strap screen, its music going on under it, until A; the
// start script begins after it. The end-to-end runs get past it in one place
// (Support/PommetRun.h): a run through RunPommetQuiet / RunPommetIn gets A on the first frame
// the screen takes it and its frames count the game's, the same pictures as on a copy of the
// sample whose boot shows no screen; without a press the screen holds until its 20.5 s.
#include "HostGx.h"
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace PommetStrap_testSuite {

namespace {

namespace fs = std::filesystem;

// A copy of the sample whose boot script shows no strap screen: its three lines dropped.
fs::path NoStrapData(const fs::path& dir)
{
    const fs::path data = dir / "nostrap";
    fs::remove_all(data);
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    fs::remove(data / "Boot.csc");     // the plain script is read
    std::ifstream in(data / "Boot.tsc", std::ios::binary);
    std::string kept, line;
    while (std::getline(in, line))
        if (line.find("WristStrap") == std::string::npos) kept += line + "\n";
    in.close();
    std::ofstream(data / "Boot.tsc", std::ios::binary) << kept;
    return data;
}

// The game shows its green ground at (60, 300).
bool ShowsGame(const PommetPicture& p)
{
    const u8* c = p.At(320, 440);   // the slab in front of the hill, right of the HUD button
    return c[1] > c[2] && c[1] > 100;
}

// The notice: its dark blue ground at (100, 100) and the remote's white body in the middle.
bool ShowsStrap(const PommetPicture& p)
{
    const u8 *ground = p.At(100, 100), *remote = p.At(320, 240);
    return ground[2] > 70 && ground[2] > ground[0] + 40 && ground[0] < 60 && remote[0] > 200 && remote[1] > 200 &&
           remote[2] > 200;
}

bool IsBlack(const PommetPicture& p)
{
    for (u8 v : p.rgb)
        if (v > 8) return false;
    return true;
}

// The 16-bit stereo samples of a WAV file written by --audio-out (its data chunk).
std::vector<s16> ReadWavSamples(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<s16> out;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const u32 size = u32(u8(bytes[at + 4])) | u32(u8(bytes[at + 5])) << 8 | u32(u8(bytes[at + 6])) << 16 |
                         u32(u8(bytes[at + 7])) << 24;
        if (bytes.compare(at, 4, "data") == 0) {
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                out.push_back(s16(u16(u8(bytes[i])) | u16(u8(bytes[i + 1])) << 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// The loudness (root mean square) of the frames [from, to) of a 32 kHz stereo mix at 60 Hz.
double Loudness(const std::vector<s16>& mix, unsigned from, unsigned to)
{
    const size_t a = size_t(from) * 32000 / 60 * 2, b = std::min(mix.size(), size_t(to) * 32000 / 60 * 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(mix[i]) * mix[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

class PommetStrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(testing::TempDir()) / ("pommet_strap_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Shot(unsigned frame, const std::string& name) const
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
    // A run that drives the screen itself: A held on frame `press` (none when 0).
    std::string Press(unsigned press) const
    {
        const fs::path input = dir / ("press" + std::to_string(press) + ".txt");
        std::ofstream out(input);
        out << "1 0 connect\n";
        if (press) out << press << " 0 buttons 0x800\n" << press + 1 << " 0 buttons 0\n";
        return " --input " + input.string();
    }
    fs::path dir;
};

} // namespace

// The plain run: the notice over the boot's music, A (from its 1.5th second) fades it out, then
// the start script makes the game. The music plays on through the screen's frames.
TEST_F(PommetStrap, ThePlainRunShowsTheStrapWithItsMusicUntilA)
{
    EXPECT_TRUE(BootShowsStrap(POMMET_SAMPLE_DATA));
    const StrapTiming t = PommetStrapTiming(false);
    // The game after the hub's launch (the run has "--define HUB") and its 1 s fade-in.
    const unsigned end = t.Frames() + kHubLaunchFrames60 + 100;
    const fs::path wav = dir / "strap.wav";
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames " + std::to_string(end) + Press(t.Press()) +
                                 " --audio-out " + wav.string() + Shot(t.loadFrames + 30, "strap.png") +
                                 Shot(t.Press() - 1, "held.png") + Shot(t.Frames(), "after.png") +
                                 Shot(end - 5, "game.png"),
                             120, StrapRun::ByTest),
              0);
    EXPECT_TRUE(ShowsStrap(Read("strap.png")));
    EXPECT_TRUE(ShowsStrap(Read("held.png")));
    EXPECT_TRUE(IsBlack(Read("after.png"))) << "the screen's fade-out has ended, the game not yet begun";
    EXPECT_TRUE(ShowsGame(Read("game.png")));
    // The music (its swell goes from about 850 to 4,200) in every tenth of a second of the
    // screen (the hub's level launch stops it; the hub's cut-scene starts its own).
    const std::vector<s16> mix = ReadWavSamples(wav);
    ASSERT_GE(mix.size(), size_t(end - 1) * 32000 / 60 * 2);
    for (unsigned f = 1; f + 6 <= end - 1; f += 6)
        if (f + 6 <= t.Frames()) {
            EXPECT_GT(Loudness(mix, f, f + 6), 400.0) << "silence at frame " << f;
        }
}

// Through the helper a run's frame 90 (past the hub's 1 s fade-in) is the game's 90th: the same
// picture as on the copy without the screen, on the virtual clock (one press, the frames moved
// on). Off it, A is held over a window and the game is shown.
TEST_F(PommetStrap, RunsGetPastTheScreenAndCountTheGamesFrames)
{
    const fs::path plain = NoStrapData(dir);
    EXPECT_FALSE(BootShowsStrap(plain));
    const std::string args = "--headless --frames 100";
    ASSERT_EQ(RunPommetQuiet(args + " --virtual-clock" + Shot(90, "virtual.png")), 0);
    ASSERT_EQ(RunPommetQuiet(args + Shot(90, "wall.png")), 0);
    // The copy has no screen to pass but the hub's launch still comes first. Its remote is
    // connected on frame 1 as the pressed run's is, so the hub's cursor is there in both.
    const fs::path connect = dir / "connect.txt";
    std::ofstream(connect) << "1 0 connect\n";
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames " + std::to_string(100 + kHubLaunchFrames60) +
                             " --data " + plain.string() + " --input " + connect.string() +
                             Shot(90 + kHubLaunchFrames60, "plain.png")),
              0);
    const PommetPicture shown = Read("virtual.png"), wall = Read("wall.png"), game = Read("plain.png");
    EXPECT_TRUE(ShowsGame(shown));
    EXPECT_TRUE(ShowsGame(wall));
    EXPECT_TRUE(ShowsGame(game));
    EXPECT_TRUE(shown.rgb == game.rgb) << "the game's frame 90 is not what the run's frame 90 shows";
    // The same at 50 Hz.
    ASSERT_EQ(RunPommetQuiet(args + " --virtual-clock --video pal50" + Shot(80, "virtual50.png")), 0);
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --video pal50 --frames " + std::to_string(100 + kHubLaunchFrames50) +
                                 " --data " + plain.string() + " --input " + connect.string() +
                                 Shot(80 + kHubLaunchFrames50, "plain50.png")),
              0);
    EXPECT_TRUE(Read("virtual50.png").rgb == Read("plain50.png").rgb);

    // An input file of the run's own: its events are moved on with the frames, after the press.
    const fs::path input = dir / "in.txt";
    std::ofstream(input) << "# own\n5 0 pointer 0.5 0.5\n";
    const std::string moved = PommetStrapArgs("--virtual-clock --input " + input.string());
    EXPECT_NE(moved.find(input.string() + ".strap"), std::string::npos) << moved;
    std::ifstream in(input.string() + ".strap");
    std::stringstream text;
    text << in.rdbuf();
    const StrapTiming t = PommetStrapTiming(false);
    const std::string expected = "1 0 connect\n" + std::to_string(t.Press()) + " 0 buttons 0x800\n" +
                                 std::to_string(t.Press() + 1) + " 0 buttons 0\n" + std::to_string(5 + t.Frames() + kHubLaunchFrames60) +
                                 " 0 pointer 0.5 0.5\n";
    EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
    // A data set whose boot shows no screen is run as it is, into the hub without its opening.
    EXPECT_EQ(PommetStrapArgs("--frames 9 --data " + plain.string()),
              "--frames 9 --data " + plain.string() + " --define HUB --define NOINTRO");
    // A run naming the hub itself keeps its defines and is moved on by the hub's launch too.
    EXPECT_EQ(PommetStrapFrames("--frames 9 --define HUB"), t.Frames() + kHubLaunchFrames60);
    EXPECT_EQ(PommetStrapFrames("--frames 9 --define FRONTEND"), t.Frames());
    EXPECT_EQ(PommetStrapArgs("--frames 9 --data " + plain.string() + " --define HUB"),
              "--frames 9 --data " + plain.string() + " --define HUB");
}

// The press comes on the first frame the screen takes A: a frame earlier leaves it up. When this
// fails after the strap's big file grows, kStrapLoadFrames60/50 move by the difference.
TEST_F(PommetStrap, ThePressIsTheFirstFrameTheScreenTakes)
{
    for (bool pal50 : {false, true}) {
        SCOPED_TRACE(pal50 ? "pal50" : "60 Hz");
        const StrapTiming t = PommetStrapTiming(pal50);
        const std::string video = pal50 ? " --video pal50" : "";
        for (unsigned press : {t.First() - 1, t.First()}) {
            // Past the hub's 1 s fade-in.
            const unsigned after = t.Frames() + (pal50 ? kHubLaunchFrames50 : kHubLaunchFrames60) + 90;
            ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock" + video + " --frames " + std::to_string(after + 1) +
                                         Press(press) + Shot(t.loadFrames, "load.png") +
                                         Shot(t.loadFrames + 20, "up.png") + Shot(after, "after.png"),
                                     120, StrapRun::ByTest),
                      0);
            EXPECT_TRUE(IsBlack(Read("load.png")));
            EXPECT_TRUE(ShowsStrap(Read("up.png")));
            if (press < t.First()) {
                EXPECT_TRUE(ShowsStrap(Read("after.png"))) << "A on frame " << press << " ended the screen";
            } else {
                EXPECT_TRUE(ShowsGame(Read("after.png"))) << "A on frame " << press << " left the screen up";
            }
        }
    }
}

// With no input the screen holds to its 20.5 s, then the game goes on.
TEST_F(PommetStrap, WithoutAPressTheScreenHoldsItsTimeThenTheGameGoesOn)
{
    const StrapTiming t = PommetStrapTiming(false);
    // The fade-in (16 frames), 20 s counted at the screen's 30 frames a second, the three frames
    // between its holds and the fade-out (16), from the first frame that would take A.
    const unsigned end = t.First() - 45 + 16 + 20 * 30 + 3 + 16;
    const fs::path wav = dir / "held.wav";
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames " + std::to_string(end + kHubLaunchFrames60 + 100) +
                                 Press(0) + " --audio-out " + wav.string() + Shot(end - 20, "held.png") +
                                 Shot(end + kHubLaunchFrames60 + 95, "game.png"),
                             240, StrapRun::ByTest),
              0);
    EXPECT_TRUE(ShowsStrap(Read("held.png")));
    EXPECT_TRUE(ShowsGame(Read("game.png")));
    // The music on through the whole screen, with the refills its stream needs.
    const std::vector<s16> mix = ReadWavSamples(wav);
    ASSERT_GE(mix.size(), size_t(end) * 32000 / 60 * 2);
    for (unsigned f = 1; f + 6 <= end; f += 6)
        EXPECT_GT(Loudness(mix, f, f + 6), 400.0) << "silence at frame " << f;
}

} // namespace PommetStrap_testSuite
