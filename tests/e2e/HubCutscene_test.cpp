// The hub's opening on the plain sample ("pommet --define HUB"): its level script streams the
// common sounds under the loading hourglass, then plays a one-entry cut-scene sequence
// ("RtcSequence", "RtcSequenceAdd HubIntro", "RtcSequenceStart") whose big file the level
// agent streams from "DATA\RTC\HUB\LANG01"; pommet shows it under bars of 12% of the height,
// and its end script starts the music: the run's --audio-out holds the music only from the
// cut-scene's end on. "--define NOINTRO" leaves the opening out.
#include "Ax.h"
#include "SampleSet.h"
#include "SoundWriters.h"
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace HubCutscene_testSuite {

namespace fs = std::filesystem;

constexpr u32 kBarRows = 480 * HUB_CUT_BAR_PERCENT / 100;   // 57

bool BlackRow(const PommetPicture& p, u32 y)
{
    for (u32 x = 0; x < p.w; ++x)
        for (int c = 0; c < 3; ++c)
            if (p.At(x, y)[c] > 8) return false;
    return true;
}
// Full bars: their inner edge row is smoothed into the picture.
bool Full(u32 band) { return band + 1 >= kBarRows && band <= kBarRows + 1; }

u32 TopBand(const PommetPicture& p)
{
    u32 y = 0;
    while (y < p.h && BlackRow(p, y)) ++y;
    return y;
}

std::vector<s16> ReadWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string b = s.str();
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return {};
    std::vector<s16> out((b.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = s16(u16(u8(b[44 + 2 * i])) | u16(u8(b[45 + 2 * i])) << 8);
    return out;
}

// The first stereo frame of the mix where the music's first sounding 64 frames begin; -1: none.
long MusicOnset(const std::vector<s16>& mix)
{
    const std::vector<int16_t> music = MakeSampleMusic();
    size_t lead = 0;
    while (2 * lead + 1 < music.size() && !music[2 * lead] && !music[2 * lead + 1]) ++lead;
    constexpr size_t kRun = 64;
    for (size_t i = 0; 2 * (i + kRun) <= mix.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < kRun && same; ++j)
            same = mix[2 * (i + j)] == music[2 * (lead + j)] && mix[2 * (i + j) + 1] == music[2 * (lead + j) + 1];
        if (same) return long(i);
    }
    return -1;
}

size_t SampleAfterFrames(u32 frames) { return size_t(u64(frames) * AX_SAMPLE_RATE / 60); }

// The hourglass's sand, and the loading background (dark blue).
bool IsSand(const u8* p) { return p[0] > 150 && p[1] > 120 && p[2] < 110 && p[0] > p[2] + 80; }
bool IsBackground(const u8* p) { return p[0] < 50 && p[1] < 70 && p[2] > 40 && p[2] < 140 && p[2] > p[0] + 20; }
int CountIn(const PommetPicture& pic, bool (*is)(const u8*), u32 x0, u32 y0, u32 x1, u32 y1)
{
    int n = 0;
    for (u32 y = y0; y < y1 && y < pic.h; ++y)
        for (u32 x = x0; x < x1 && x < pic.w; ++x) n += is(pic.At(x, y));
    return n;
}

fs::path RunFolder(const std::string& tag)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_hubcut_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(HubCutsceneE2E, ThePlainHubShowsTheHourglassThenTheLetterboxThenStartsTheMusic)
{
    const fs::path dir = RunFolder("plain");
    const fs::path wav = dir / "hub.wav";
    std::vector<u32> frames;
    for (u32 f = 4; f <= 320; f += 4) frames.push_back(f);
    constexpr u32 kLoading = 20;   // the common sounds stream in (about frames 19 to 22)
    // "--define HUB" named by the run: the whole hub, its opening included.
    std::string args = "--headless --virtual-clock --frames 420 --console --define HUB --audio-out '" + wav.string() +
                       "' --screenshot " + std::to_string(kLoading) + ":'" + (dir / "loading.png").string() + "'";
    for (u32 f : frames) args += " --screenshot " + std::to_string(f) + ":'" + (dir / ("s" + std::to_string(f) + ".png")).string() + "'";
    const PommetRunOut run = RunPommetIn(dir, args);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("OpenBF : \\BigFiles\\CommonSound.DBR loaded, 27 objects"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("> LoadCommonSound"), std::string::npos);
    const size_t music = run.out.find("> PlayTheMusic SampleMusic");
    ASSERT_NE(music, std::string::npos) << run.out;
    EXPECT_LT(run.out.find("> Source Script\\Startup\\HubMusic.tsc"), music);

    // The hourglass over the loading background while the common sounds stream in.
    PommetPicture loading;
    ASSERT_TRUE(loading.Read(dir / "loading.png"));
    EXPECT_GT(CountIn(loading, IsSand, 33, 353, 128, 448), 300);
    EXPECT_EQ(CountIn(loading, IsSand, 140, 0, 640, 480), 0);
    EXPECT_GT(CountIn(loading, IsBackground, 140, 0, 640, 340), 140000);

    std::vector<u32> band;
    for (u32 f : frames) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(dir / ("s" + std::to_string(f) + ".png"))) << f;
        band.push_back(TopBand(p));
        if (Full(TopBand(p))) {
            // The bottom bar too, and the picture between them.
            EXPECT_TRUE(BlackRow(p, p.h - 1)) << f;
            EXPECT_TRUE(BlackRow(p, p.h - kBarRows + 1)) << f;
            EXPECT_FALSE(BlackRow(p, p.h / 2)) << f;
        }
    }
    // Full bars after the load, for the cut-scene's length, then none.
    size_t first = 0;
    while (first < band.size() && !Full(band[first])) ++first;
    ASSERT_LT(first, band.size()) << "the hub's cut-scene never shows its letterbox";
    EXPECT_GT(frames[first], kLoading);
    size_t last = first;
    while (last + 1 < band.size() && Full(band[last + 1])) ++last;
    const u32 shown = frames[last] - frames[first];
    EXPECT_GE(shown, u32(60 * HUB_CUT_DURATION) - 20);
    EXPECT_LE(shown, u32(60 * HUB_CUT_DURATION) + 8);
    ASSERT_LT(last + 1, band.size());
    for (size_t i = last + 1; i < band.size(); ++i) EXPECT_EQ(band[i], 0u) << frames[i];

    // The music: nowhere before the cut-scene's end, there from the frame it ends.
    const std::vector<s16> mix = ReadWav(wav);
    ASSERT_GT(mix.size(), SampleAfterFrames(400) * 2);
    const long onset = MusicOnset(mix);
    ASSERT_GE(onset, 0) << "no music in the run";
    // NOTE: the shots count shown pictures and the sound the loop's frames; they are not tied
    // to each other here, so the end is placed within 4 frames.
    EXPECT_GE(onset, long(SampleAfterFrames(frames[last] - 4)));
    EXPECT_LE(onset, long(SampleAfterFrames(frames[last + 1] + 4)));
    EXPECT_GT(onset, long(SampleAfterFrames(frames[first] + 30))) << "music under the cut-scene";
    fs::remove_all(dir);
}

// The tests' hub ("--define HUB --define NOINTRO", as the runners add it): no hourglass, no
// letterbox, no music, the hub from its start.
TEST(HubCutsceneE2E, NoIntroLeavesTheOpeningOut)
{
    const fs::path dir = RunFolder("nointro");
    const fs::path wav = dir / "hub.wav";
    std::string args = "--headless --virtual-clock --frames 200 --console --audio-out '" + wav.string() + "'";
    for (u32 f : {30u, 60u})
        args += " --screenshot " + std::to_string(f) + ":'" + (dir / ("s" + std::to_string(f) + ".png")).string() + "'";
    const PommetRunOut run = RunPommetIn(dir, args);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("> Source Script\\Scenery\\Town.tsc"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("> OpenBF CommonSound"), std::string::npos);
    EXPECT_EQ(run.out.find("> RtcSequence"), std::string::npos);
    EXPECT_EQ(run.out.find("> PlayTheMusic"), std::string::npos);
    for (u32 f : {30u, 60u}) {
        PommetPicture p;
        ASSERT_TRUE(p.Read(dir / ("s" + std::to_string(f) + ".png"))) << f;
        EXPECT_LT(CountIn(p, IsBackground, 140, 0, 640, 340), 20000) << f;
        EXPECT_EQ(TopBand(p), 0u) << f;
    }
    EXPECT_LT(MusicOnset(ReadWav(wav)), 0) << "music in the hub without its opening";
    fs::remove_all(dir);
}

} // namespace HubCutscene_testSuite
