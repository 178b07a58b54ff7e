// The sample's music: its boot script plays "SampleMusic.WAV" looping. pommet's --audio-out of a
// run on the virtual clock holds the music from its first frames at the file's own level (the
// left channel hard left, the right hard right, 0 dB), wraps at the loop with no gap, and two
// runs write the same file byte for byte; "StopMUsic SampleMusic" from --exec silences it. The
// dog's bark plays over it: a flat sound, the same on both sides.
#include "Ax.h"
#include "SampleSet.h"
#include "Support/PommetRun.h"
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SampleMusicSuite {

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 300;

std::vector<char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<s16> Samples(const std::vector<char>& b)
{
    std::vector<s16> s;
    if (b.size() < 44) return s;
    for (size_t i = 44; i + 1 < b.size(); i += 2) s.push_back(s16(u16(u8(b[i])) | u16(u8(b[i + 1])) << 8));
    return s;
}

// The game's kFrames frames; with whole, the sound of the boot's frames (its strap screen) too.
std::vector<char> RunPommet(const std::string& tag, const std::string& extra, bool whole = false)
{
    const fs::path out = fs::path(testing::TempDir()) / ("pommet_music_" + tag + "_" + std::to_string(getpid()) + ".wav");
    const std::string args = "--headless --virtual-clock --frames " + std::to_string(kFrames) + " --audio-out '" +
                             out.string() + "' " + extra;
    if (whole) {
        EXPECT_EQ(RunPommetQuiet(PommetStrapArgs(args), 120, StrapRun::ByTest), 0) << args;
    } else {
        EXPECT_EQ(RunPommetQuiet(args), 0) << args;
    }
    std::vector<char> bytes = ReadBytes(out);
    fs::remove(out);
    return bytes;
}

// A copy of the sample whose hub is sourced in place of its level launch (which stops the
// boot's music): the same world, the boot's music going on; removed with it.
class NoLaunchCopy {
public:
    NoLaunchCopy()
    {
        dir_ = fs::path(testing::TempDir()) / ("pommet_music_copy_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::copy(POMMET_SAMPLE_DATA, dir_, fs::copy_options::recursive);
        const fs::path hub = dir_ / "Script" / "Startup" / "Hub.tsc";
        std::ifstream in(hub, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("LaunchLevel Town");
        if (at == std::string::npos) return;
        text.replace(at, 16, "Source Script\\Scenery\\Town.tsc");
        std::ofstream(hub, std::ios::binary) << text;
        fs::remove(dir_ / "Script" / "Startup" / "Hub.csc");
        ok_ = true;
    }
    ~NoLaunchCopy()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }
    std::string Data() const { return "--data '" + dir_.string() + "'"; }

private:
    fs::path dir_;
    bool ok_ = false;
};

} // namespace

TEST(SampleMusicE2E, TheBootScriptsMusicLoopsWithoutAGapAndRepeats)
{
    // From the boot on: the music plays on under the strap screen, fed by its frame loop,
    // and in the hub (sourced here: its level launch would stop the music).
    NoLaunchCopy copy;
    ASSERT_TRUE(copy.Ok());
    const std::vector<char> first = RunPommet("a", copy.Data(), true);
    const std::vector<char> second = RunPommet("b", copy.Data(), true);
    ASSERT_GT(first.size(), 44u);
    ASSERT_EQ(first.size(), second.size());
    // The disc's reads end at points of the program's own order (the frame's end, a wait for
    // the drive), so the streamed world, and with it the bark, arrive on the same frame.
    EXPECT_TRUE(first == second) << "two runs on the virtual clock differ";
    const std::vector<s16> mix = Samples(first);

    const std::vector<int16_t> music = MakeSampleMusic();
    const size_t musicFrames = music.size() / 2;
    ASSERT_GT(mix.size() / 2, musicFrames + AX_SAMPLE_RATE / 4) << "the run does not reach the loop";
    // The music starts in the first frames.
    size_t at = 0, lead = 0;
    while (at < mix.size() / 2 && !mix[2 * at] && !mix[2 * at + 1]) ++at;
    while (!music[2 * lead] && !music[2 * lead + 1]) ++lead;   // the music's own first silence
    ASSERT_LT(at, size_t(3 * AX_SAMPLE_RATE / 60)) << "no music in the first frames";
    ASSERT_GE(at, lead);
    at -= lead;
    // What is left once the music is taken away is the bark alone: the same on both sides, in
    // a few runs of a quarter second. Anywhere else the mix is the music itself, across the wrap.
    size_t differing = 0, lopsided = 0, firstBad = 0;
    for (size_t i = at; i < mix.size() / 2; ++i) {
        const size_t m = (i - at) % musicFrames;
        const int l = mix[2 * i] - music[2 * m], r = mix[2 * i + 1] - music[2 * m + 1];
        if (l || r) ++differing;
        if (l != r && !lopsided++) firstBad = i;
    }
    EXPECT_EQ(lopsided, 0u) << "the music is not the file's from stereo frame " << firstBad << " (the loop is at "
                            << at + musicFrames << ")";
    // Three barks at most in five seconds, a quarter second each.
    EXPECT_LE(differing, size_t(3 * AX_SAMPLE_RATE / 4 + 3 * AX_SAMPLE_RATE / 60));
}

TEST(SampleMusicE2E, StopMusicFromExecSilencesIt)
{
    const std::vector<s16> mix = Samples(RunPommet("stop", "--exec 'StopMUsic SampleMusic'"));
    ASSERT_EQ(mix.size() / 2, size_t(u64(kFrames) * AX_SAMPLE_RATE / 60 / AX_FRAME_SAMPLES * AX_FRAME_SAMPLES));
    size_t lopsided = 0, sound = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        lopsided += mix[i] != mix[i + 1];
        sound += mix[i] != 0;
    }
    EXPECT_EQ(lopsided, 0u) << "the music still plays";
    EXPECT_GT(sound, 0u) << "the bark is gone too";
}

} // namespace SampleMusicSuite
