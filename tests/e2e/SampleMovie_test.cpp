// pommet plays the sample's movie from --exec: its colour bars centred on the screen (at 60 Hz
// 4:3 the 320 x 240 variant), its 1 kHz tone in the mix, one movie frame per frame of the
// virtual clock; A from --input ends it early and leaves the screen black and the mix silent.
// The boot script's music is stopped first, so the tone is heard alone.
#include "HostGx.h"
#include "Support/PommetRun.h"
#include "InputWriters.h"
#include "MovieWriter.h"
#include "Pad.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SampleMovieSuite {

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("pommet_movie_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Picture {
    std::vector<u8> rgb;
    u32 width = 0, height = 0;
    const u8* At(u32 x, u32 y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool Black() const
    {
        for (u8 b : rgb)
            if (b) return false;
        return !rgb.empty();
    }
};

Picture Read(const fs::path& png)
{
    Picture p;
    EXPECT_TRUE(VIHostReadPng(png.c_str(), &p.rgb, &p.width, &p.height)) << png;
    return p;
}

// The left channel of a 16-bit stereo WAV file.
std::vector<s16> Left(const fs::path& wav)
{
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<s16> out;
    for (size_t i = 44; i + 3 < b.size(); i += 4) out.push_back(s16(u16(u8(b[i])) | u16(u8(b[i + 1])) << 8));
    return out;
}

// Peak and frequency (zero crossings) of samples [from, to) seconds.
void Measure(const std::vector<s16>& s, double from, double to, int& peak, double& hz)
{
    const size_t a = size_t(from * 32000), b = std::min(s.size(), size_t(to * 32000));
    peak = 0;
    int crossings = 0;
    for (size_t i = a; i < b; ++i) {
        peak = std::max(peak, std::abs(int(s[i])));
        if (i > a && ((s[i - 1] < 0) != (s[i] < 0))) ++crossings;
    }
    hz = b > a ? crossings / 2.0 / (double(b - a) / 32000) : 0.0;
}

} // namespace

TEST(SampleMovie, PlayMovieShowsTheBarsCentredAndPlaysTheTone)
{
    const fs::path dir = Scratch("play");
    // "--define FRONTEND": the plain start, no hub launch, so the run's frames count from the
    // movie's start (it plays before the start script).
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 200 --video pal60 --define FRONTEND --exec 'StopMUsic SampleMusic' --exec 'PlayMOVie SampleMovie'"
                        " --screenshot 30:" + (dir / "a.png").string() + " --screenshot 150:" + (dir / "b.png").string() +
                        " --audio-out " + (dir / "o.wav").string()), 0);
    for (const char* shot : {"a.png", "b.png"}) {
        SCOPED_TRACE(shot);
        const Picture p = Read(dir / shot);
        ASSERT_EQ(p.width, 640u);
        ASSERT_EQ(p.height, 480u);
        // The 320 x 240 picture at (160, 120): red, green, blue and white bars, black around.
        const u8 expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int bar = 0; bar < MOVIE_BARS; ++bar) {
            const u8* c = p.At(160 + 40 + 80 * u32(bar), 240);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], expected[bar][k], 6) << "bar " << bar;
        }
        for (auto [x, y] : {std::pair<u32, u32>{159, 240}, {480, 240}, {300, 119}, {300, 360}}) {
            const u8* c = p.At(x, y);
            EXPECT_EQ(c[0] | c[1] | c[2], 0) << x << "," << y;
        }
    }
    // The tone through the movie's three seconds (180 frames at 60 a second), silence after.
    const std::vector<s16> mix = Left(dir / "o.wav");
    int peak;
    double hz;
    Measure(mix, 0.1, 2.9, peak, hz);
    EXPECT_NEAR(peak, 8000, 100);
    EXPECT_NEAR(hz, 1000.0, 20.0);
    Measure(mix, 3.1, 3.3, peak, hz);
    EXPECT_EQ(peak, 0);
    fs::remove_all(dir);
}

TEST(SampleMovie, APressEndsTheMovieEarlyOnABlackScreen)
{
    const fs::path dir = Scratch("skip");
    InputScriptWriter_Z input;
    input.Connect(1, 0).Buttons(40, 0, WPAD_BUTTON_A).Buttons(41, 0, 0);
    ASSERT_TRUE(input.WriteFile((dir / "in.txt").string()));
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 70 --video pal60 --input " + (dir / "in.txt").string() +
                        " --exec 'StopMUsic SampleMusic' --exec 'PlayMOVie SampleMovie' --screenshot 35:" + (dir / "a.png").string() +
                        " --screenshot 44:" + (dir / "b.png").string() + " --audio-out " + (dir / "o.wav").string()), 0);
    EXPECT_FALSE(Read(dir / "a.png").Black()) << "the movie plays until A";
    EXPECT_TRUE(Read(dir / "b.png").Black()) << "A ended it: black";
    const std::vector<s16> mix = Left(dir / "o.wav");
    int peak;
    double hz;
    Measure(mix, 0.2, 0.6, peak, hz);
    EXPECT_NEAR(peak, 8000, 100);
    Measure(mix, 0.8, 1.1, peak, hz);
    EXPECT_EQ(peak, 0) << "the tone ends with the movie";
    fs::remove_all(dir);
}

// The movie's loop ends its frames as the main loop does: --frames ends the run inside it.
TEST(SampleMovie, FramesEndsTheRunDuringTheMovie)
{
    const fs::path dir = Scratch("frames");
    ASSERT_EQ(RunPommetQuiet("--headless --virtual-clock --frames 20 --video pal60 --exec 'StopMUsic SampleMusic' --exec 'PlayMOVie SampleMovie'"
                        " --audio-out " + (dir / "o.wav").string()), 0);
    // 20 frames of sound, the tone to the end: the movie was still playing.
    const std::vector<s16> mix = Left(dir / "o.wav");
    EXPECT_LT(mix.size(), size_t(32000 * 25 / 60));
    int peak;
    double hz;
    Measure(mix, 0.2, double(mix.size()) / 32000 - 0.01, peak, hz);
    EXPECT_NEAR(peak, 8000, 100);
    fs::remove_all(dir);
}

} // namespace SampleMovieSuite
