// The disc and remote error screens over the running sample: the remote lost for two
// seconds (an --input "disconnect"), an unsupported extension, and a drive condition queued
// with --disc-condition while the town level loads its big file (the hub's script ends with
// "LaunchLevel Country1"). The plain hub shows them too: its own logic agent needs the
// remote, and a drive without its disc while the hub's music streams mutes the music and
// shows the disc screen from the streaming thread's report. The texts are in the console's
// system font, white on black, 32 pixels apart and centred.
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The plain hub, opening included: its own logic agent (the Discovery) needs the remote, so
// the watcher looks at remote 0 with no change to the sample.
TEST(SampleErrorScreensE2E, ThePlainHubShowsTheRemoteLostTextUntilTheRemoteIsBack)
{
    const fs::path dir = TempFolder("hubremote");
    std::ofstream(dir / "input.txt") << "60 0 disconnect\n300 0 connect\n";
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 335 --define HUB --input '" +
                                                  (dir / "input.txt").string() + "'" + Shot(dir, 170, "before") +
                                                  Shot(dir, 250, "lost") + Shot(dir, 330, "back"));
    ASSERT_EQ(run.code, 0) << run.out;
    const PommetPicture before = Picture(dir, "before"), lost = Picture(dir, "lost"), back = Picture(dir, "back");
    EXPECT_FALSE(BlackButText(before));
    ASSERT_TRUE(BlackButText(lost));
    // "Communications with the Wii Remote" over "have been interrupted.": the first line the wider.
    const std::vector<Line> lines = TextLines(lost);
    ExpectLayout(lines, {224, 256}, "communication lost");
    if (lines.size() == 2) {
        EXPECT_GT(lines[0].right - lines[0].left, lines[1].right - lines[1].left + 100) << Describe(lines);
    }
    EXPECT_FALSE(BlackButText(back)) << "the hub again";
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

// The loudest sample of each game frame of a 16-bit stereo WAV file at 32 kHz (60 frames a second).
std::vector<int> FramePeaks(const fs::path& wav)
{
    std::ifstream in(wav, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    std::vector<int> peaks;
    size_t at = 12;
    while (at + 8 <= b.size() && b.compare(at, 4, "data") != 0)
        at += 8 + (u32(u8(b[at + 4])) | u32(u8(b[at + 5])) << 8 | u32(u8(b[at + 6])) << 16 | u32(u8(b[at + 7])) << 24);
    if (at + 8 > b.size()) return peaks;
    const size_t samples = (b.size() - at - 8) / 4;
    for (size_t f = 0;; ++f) {
        const size_t from = f * 32000 / 60, to = (f + 1) * 32000 / 60;
        if (to > samples) break;
        int peak = 0;
        for (size_t i = from * 2; i < to * 2; ++i)
            peak = std::max(peak, std::abs(int(s16(u16(u8(b[at + 8 + 2 * i])) | u16(u8(b[at + 9 + 2 * i])) << 8))));
        peaks.push_back(peak);
    }
    return peaks;
}

// The whole hub streams its music from its opening's end (about frame 90). The drive has no
// disc for two seconds from frame 300: the music's next refill waits for it, so the streaming
// thread mutes the music and reports the disc error, which the main thread shows; once the
// read is in the screen goes and the music comes back.
TEST(SampleErrorScreensE2E, NoDiscWhileTheHubsMusicStreamsShowsTheDiscScreenAndMutesTheMusicUntilTheDiscIsBack)
{
    const fs::path dir = TempFolder("music");
    const PommetRunOut run = RunPommetIn(dir, "--headless --virtual-clock --frames 480 --define HUB --audio-out '" +
                                                  (dir / "out.wav").string() + "' --disc-condition no-disc:300:2.0" +
                                                  Shot(dir, 280, "music") + Shot(dir, 400, "nodisc") +
                                                  Shot(dir, 470, "back"));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_FALSE(BlackButText(Picture(dir, "music")));
    const PommetPicture nodisc = Picture(dir, "nodisc");
    EXPECT_TRUE(BlackButText(nodisc));
    // "Please insert the" over "Tavelune Disc.".
    ExpectLayout(TextLines(nodisc), {224, 256}, "no disc");
    EXPECT_FALSE(BlackButText(Picture(dir, "back"))) << "the hub again";

    const std::vector<int> peaks = FramePeaks(dir / "out.wav");
    ASSERT_GE(peaks.size(), 470u);
    auto loud = [&peaks](size_t from, size_t to) {
        for (size_t f = from; f < to; ++f)
            if (peaks[f] < 500) return false;
        return true;
    };
    EXPECT_TRUE(loud(150, 300)) << "the music before the disc goes";
    // Muted from the first refill after frame 300 (a buffer half at most) until the drive is
    // back at frame 420.
    size_t first = 300;
    while (first < 420 && peaks[first] != 0) ++first;
    EXPECT_LT(first, 380u) << "never muted";
    size_t heard = 0;
    for (size_t f = first; f < 415; ++f) heard += peaks[f] != 0;
    EXPECT_EQ(heard, 0u) << "frames heard while muted, from frame " << first;
    EXPECT_TRUE(loud(430, 470)) << "the music back";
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
