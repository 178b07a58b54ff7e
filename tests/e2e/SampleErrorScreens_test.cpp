// The disc and remote error screens over the running sample: the remote lost for two
// seconds (an --input "disconnect"), an unsupported extension, and a drive condition queued
// with --disc-condition while the town level loads its big file (the hub's script ends with
// "LaunchLevel Country1"). The texts are in the console's system font, white on black,
// 32 pixels apart and centred.
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace SampleErrorScreens_testSuite {

namespace fs = std::filesystem;

fs::path TempFolder(const std::string& tag)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_errors_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A text line of a picture: the rows and columns its white pixels span.
struct Line {
    u32 top, bottom, left, right;
};

bool White(const u8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// The white text lines of a picture, top to bottom (rows less than 8 apart belong together).
std::vector<Line> TextLines(const PommetPicture& p)
{
    std::vector<Line> lines;
    for (u32 y = 0; y < p.h; ++y) {
        u32 left = p.w, right = 0;
        for (u32 x = 0; x < p.w; ++x)
            if (White(p.At(x, y))) left = std::min(left, x), right = std::max(right, x);
        if (left > right) continue;
        if (!lines.empty() && y - lines.back().bottom < 8) {
            Line& l = lines.back();
            l.bottom = y, l.left = std::min(l.left, left), l.right = std::max(l.right, right);
        } else {
            lines.push_back({y, y, left, right});
        }
    }
    return lines;
}

// The error screen: black but for its text.
bool BlackButText(const PommetPicture& p)
{
    size_t dark = 0;
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            const u8* c = p.At(x, y);
            if ((c[0] < 24 && c[1] < 24 && c[2] < 24) || White(c)) ++dark;
        }
    return dark > size_t(p.w) * p.h * 97 / 100;
}

std::string Describe(const std::vector<Line>& lines)
{
    std::string s;
    for (const Line& l : lines)
        s += "[" + std::to_string(l.top) + "-" + std::to_string(l.bottom) + ", x " + std::to_string(l.left) + "-" +
             std::to_string(l.right) + "] ";
    return s;
}

// Lines whose first text row lies within 4 rows below top + 32 i, each centred on x = 320
// (the ink's middle, within the blank the last glyph's advance leaves at the right).
void ExpectLayout(const std::vector<Line>& lines, const std::vector<u32>& tops, const char* what)
{
    ASSERT_EQ(lines.size(), tops.size()) << what << ": " << Describe(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GE(lines[i].top, tops[i]) << what << " line " << i << ": " << Describe(lines);
        EXPECT_LE(lines[i].top, tops[i] + 4) << what << " line " << i << ": " << Describe(lines);
        const int centre2 = int(lines[i].left + lines[i].right + 1);     // twice the middle
        EXPECT_NEAR(centre2, 640 - 8, 10) << what << " line " << i << ": " << Describe(lines);
    }
}

// A copy of the sample whose hub's script ends with `line`.
fs::path SampleWith(const fs::path& dir, const std::string& line)
{
    const fs::path data = dir / "data";
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    EXPECT_TRUE(AppendToSampleStart(data, line));
    return data;
}

std::string Shot(const fs::path& dir, int frame, const std::string& name)
{
    return " --screenshot " + std::to_string(frame) + ":'" + (dir / (name + ".png")).string() + "'";
}

PommetPicture Picture(const fs::path& dir, const std::string& name)
{
    PommetPicture p;
    EXPECT_TRUE(p.Read(dir / (name + ".png"))) << name;
    return p;
}

// The hub with a logic agent that needs the remote: its watcher looks at remote 0.
TEST(SampleErrorScreensE2E, TheRemoteLostForTwoSecondsShowsItsTextUntilTheRemoteIsBack)
{
    const fs::path dir = TempFolder("remote");
    const fs::path data = SampleWith(dir, "SetGameLogicAgent Town BaseLogicAgent_Z");
    std::ofstream(dir / "input.txt") << "60 0 disconnect\n300 0 connect\n";
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 335 --data '" + data.string() +
                                                  "' --input '" + (dir / "input.txt").string() + "'" +
                                                  Shot(dir, 170, "before") + Shot(dir, 250, "lost") +
                                                  Shot(dir, 330, "back"));
    ASSERT_EQ(run.code, 0) << run.out;
    const PommetPicture before = Picture(dir, "before"), lost = Picture(dir, "lost"), back = Picture(dir, "back");
    // 1.8 s into the loss: no screen yet.
    EXPECT_FALSE(BlackButText(before));
    EXPECT_TRUE(BlackButText(lost));
    ExpectLayout(TextLines(lost), {224, 256}, "communication lost");
    EXPECT_FALSE(BlackButText(back)) << "the game again";
}

TEST(SampleErrorScreensE2E, ShortLossesEvenOneAfterTheOtherShowNothing)
{
    const fs::path dir = TempFolder("short");
    const fs::path data = SampleWith(dir, "SetGameLogicAgent Town BaseLogicAgent_Z");
    // Off 1.5 s, on for 10 frames, off 1.5 s again.
    std::ofstream(dir / "input.txt") << "60 0 disconnect\n150 0 connect\n160 0 disconnect\n250 0 connect\n";
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 300 --data '" + data.string() +
                                                  "' --input '" + (dir / "input.txt").string() + "'" +
                                                  Shot(dir, 149, "first") + Shot(dir, 248, "second") +
                                                  Shot(dir, 290, "after"));
    ASSERT_EQ(run.code, 0) << run.out;
    for (const char* name : {"first", "second", "after"}) EXPECT_FALSE(BlackButText(Picture(dir, name))) << name;
}

TEST(SampleErrorScreensE2E, AnUnsupportedExtensionShowsItsThreeLinesAtOnce)
{
    const fs::path dir = TempFolder("extension");
    const fs::path data = SampleWith(dir, "SetGameLogicAgent Town BaseLogicAgent_Z");
    std::ofstream(dir / "input.txt") << "60 0 extension 1\n120 0 extension 253\n";
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 160 --data '" + data.string() +
                                                  "' --input '" + (dir / "input.txt").string() + "'" +
                                                  Shot(dir, 70, "plugged") + Shot(dir, 150, "pulled"));
    ASSERT_EQ(run.code, 0) << run.out;
    const PommetPicture plugged = Picture(dir, "plugged");
    EXPECT_TRUE(BlackButText(plugged));
    ExpectLayout(TextLines(plugged), {208, 240, 272}, "unsupported extension");
    EXPECT_FALSE(BlackButText(Picture(dir, "pulled")));
}

// The town's big file is read about frame 384 (after the hub's fade-in and the new profile's
// saving notice hold the launch); the drive holds from frame 360.
TEST(SampleErrorScreensE2E, AQueuedNoDiscConditionShowsItsScreenAndClears)
{
    const fs::path dir = TempFolder("nodisc");
    const fs::path data = SampleWith(dir, "LaunchLevel Country1");
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 640 --console --data '" +
                                                  data.string() + "' --disc-condition no-disc:360:2.0" +
                                                  Shot(dir, 440, "nodisc") + Shot(dir, 630, "town"));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("OpenBF : \\BigFiles\\TownWorld.DBR loaded"), std::string::npos) << run.out;
    const PommetPicture nodisc = Picture(dir, "nodisc");
    EXPECT_TRUE(BlackButText(nodisc));
    ExpectLayout(TextLines(nodisc), {224, 256}, "no disc");
    EXPECT_FALSE(BlackButText(Picture(dir, "town")));
}

// The fatal error keeps its screen for good; the end of --frames still ends the program.
TEST(SampleErrorScreensE2E, TheFatalErrorShowsSixCentredLinesAndFramesStillEndTheRun)
{
    const fs::path dir = TempFolder("fatal");
    const fs::path data = SampleWith(dir, "LaunchLevel Country1");
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 490 --data '" + data.string() +
                                                  "' --disc-condition fatal:360:-1" + Shot(dir, 480, "fatal"));
    ASSERT_EQ(run.code, 0) << run.out;
    const PommetPicture fatal = Picture(dir, "fatal");
    EXPECT_TRUE(BlackButText(fatal));
    // Six lines from y = 160, 32 apart; the second is empty.
    ExpectLayout(TextLines(fatal), {160, 224, 256, 288, 320}, "fatal");
}

TEST(SampleErrorScreensE2E, JapaneseHasNoTextsTheScreenIsBlack)
{
    const fs::path dir = TempFolder("ja");
    const fs::path data = SampleWith(dir, "LaunchLevel Country1");
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 450 --language ja --data '" +
                                                  data.string() + "' --disc-condition no-disc:360:2.0" +
                                                  Shot(dir, 440, "ja"));
    ASSERT_EQ(run.code, 0) << run.out;
    const PommetPicture ja = Picture(dir, "ja");
    EXPECT_TRUE(BlackButText(ja));
    EXPECT_TRUE(TextLines(ja).empty()) << Describe(TextLines(ja));
}

} // namespace SampleErrorScreens_testSuite
