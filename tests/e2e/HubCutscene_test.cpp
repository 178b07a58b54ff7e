// The hub's cut-scene, on a copy of the sample whose boot script plays no music: the start
// script plays a one-entry sequence ("RtcSequence",
// "RtcSequenceAdd HubIntro", "RtcSequenceStart") whose big file the level agent streams from
// "DATA\RTC\HUB\LANG01"; pommet shows it under bars of 12% of the height, and its end script
// starts the music: the run's --audio-out holds the music only from the cut-scene's end on.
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

TEST(HubCutsceneE2E, PommetShowsTheLetterboxThenStartsTheMusicAtTheCutScenesEnd)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_hubcut_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path wav = dir / "hub.wav";
    std::vector<u32> frames;
    for (u32 f = 4; f <= 320; f += 4) frames.push_back(f);
    // The copy: no music from the boot script, the hub's sequence at the end of the start script.
    const fs::path data = dir / "data";
    fs::copy(POMMET_SAMPLE_DATA, data, fs::copy_options::recursive);
    {
        std::ifstream in(data / "Boot.tsc", std::ios::binary);
        std::string boot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = boot.find("PlayMUsic SampleMusic");
        ASSERT_NE(at, std::string::npos);
        boot.insert(at, "// ");
        std::ofstream(data / "Boot.tsc", std::ios::binary) << boot;
        fs::remove(data / "Boot.csc");
    }
    ASSERT_TRUE(AppendToSampleStart(data, "RtcSequence 1 BasicRtcAgent_Z DATA\\RTC\\HUB Script\\Startup\\HubMusic.tsc\n"
                                          "RtcSequenceAdd HubIntro\nRtcSequenceStart"));
    std::string args = "--data '" + data.string() + "' --headless --virtual-clock --frames 420 --audio-out '" + wav.string() + "'";
    for (u32 f : frames) args += " --screenshot " + std::to_string(f) + ":'" + (dir / ("s" + std::to_string(f) + ".png")).string() + "'";
    ASSERT_EQ(RunPommetQuiet(args, 200), 0);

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
    // Full bars from early on, for the cut-scene's length, then none.
    size_t first = 0;
    while (first < band.size() && !Full(band[first])) ++first;
    ASSERT_LT(first, band.size()) << "the hub's cut-scene never shows its letterbox";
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

} // namespace HubCutscene_testSuite
