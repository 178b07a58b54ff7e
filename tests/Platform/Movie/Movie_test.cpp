// The movie calls on movies the data kit encodes: open and refusals, the picture copied where
// asked, key frames and seeking, the timing on the host clock (a fake one) and under the
// virtual clock, pause, and the sound on its voice.
#include "Movie.h"
#include "Ax.h"
#include "Host.h"
#include "MovieWriter.h"
#include "Support/FakeClock.h"
#include "Support/FuzzCorpus.h"
#include "Support/TempDisc.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace MovieSuite {

namespace {

constexpr s64 kFrameNs = 1000000000 / 60;

class Movie : public ::testing::Test {
protected:
    void SetUp() override { HostResetForTests(); }
    void TearDown() override { HostResetForTests(); }

    // Writes a movie below the disc root; its path as BinkOpen takes it.
    std::string Put(const std::string& name, const MovieSpec& spec)
    {
        std::string error;
        std::filesystem::create_directories(disc.Disc() / "Movies");
        EXPECT_TRUE(WriteMovie((disc.Disc() / "Movies" / name).string(), spec, error)) << error;
        return "/Movies/" + name;
    }

    static MovieSpec Small(u32 width = 64, u32 height = 48, u32 frames = 40)
    {
        MovieSpec s;
        s.width = width;
        s.height = height;
        s.frames = frames;
        s.keyInterval = 10;
        return s;
    }

    TempDisc disc;
};

// Bytes Y0 U Y1 V of a YUV 4:2:2 buffer at pixel (x, y).
struct Pixel { u8 y, u, v; };
Pixel At(const std::vector<u8>& buffer, u32 width, u32 x, u32 y)
{
    const size_t pair = (size_t(y) * width + (x & ~1u)) * 2;
    return {buffer[pair + (x & 1) * 2], buffer[pair + 1], buffer[pair + 3]};
}

// Peak and zero crossings per second of the left channel of an interleaved stereo mix.
void Measure(const std::vector<s16>& mix, int& peak, double& hz)
{
    peak = 0;
    int crossings = 0;
    for (size_t i = 0; i < mix.size(); i += 2) {
        peak = std::max(peak, std::abs(int(mix[i])));
        if (i >= 2 && ((mix[i - 2] < 0) != (mix[i] < 0))) ++crossings;
    }
    hz = mix.empty() ? 0.0 : crossings / 2.0 / (double(mix.size() / 2) / AX_SAMPLE_RATE);
}

} // namespace

TEST_F(Movie, OpenRefusesWhatIsNoMovieOfTheDisc)
{
    disc.Put("Movies/text.bik", "not a movie at all, only some text that no container starts with");
    std::filesystem::create_directories(disc.Outside() / "Movies");
    std::string error;
    ASSERT_TRUE(WriteMovie((disc.Outside() / "Movies" / "out.bik").string(), Small(), error)) << error;
    const char* paths[] = {"/Movies/missing.bik", "/Movies/text.bik", "/../Movies/out.bik", "", "/Movies"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        HBINK m = BinkOpen(path, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m, nullptr);
        BinkClose(m);
    }
}

// The container is probed: the name may say ".bik", any case of the path finds the file.
TEST_F(Movie, OpensWithItsSizesAndCopiesThePictureWhereAsked)
{
    Put("Bars.bik", Small(310, 48, 12));
    HBINK m = BinkOpen("/MOVIES/bars.BIK", 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Width, 310u);
    EXPECT_EQ(m->Height, 48u);
    EXPECT_EQ(m->Frames, 12u);
    EXPECT_EQ(m->FrameNum, 1u);
    EXPECT_EQ(m->FrameRateNum / m->FrameRateDiv, 60u);

    const u32 width = 640, height = 480;
    std::vector<u8> buffer(size_t(width) * height * 2, 0x55);
    EXPECT_EQ(BinkCopyToBuffer(m, buffer.data(), s32(width * 2), height, 164, 200, BINKSURFACEYUY2), -1)
        << "nothing decoded yet";
    ASSERT_EQ(BinkDoFrame(m), 0);
    ASSERT_EQ(BinkCopyToBuffer(m, buffer.data(), s32(width * 2), height, 165, 200, BINKSURFACEYUY2), 0);
    // x 165 is taken down to 164: the bars start there, each a quarter of 310 pixels.
    for (u32 x : {163u, 164u, 240u, 241u, 318u, 400u, 473u, 474u}) {
        SCOPED_TRACE(x);
        const Pixel p = At(buffer, width, x, 220);
        if (x < 164 || x >= 474) {
            EXPECT_EQ(p.y, 0x55);
            continue;
        }
        const MovieYuv& c = MovieBarColour(MovieBarAt(x - 164, 310));
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.u, c.u);
        EXPECT_EQ(p.v, c.v);
    }
    EXPECT_EQ(At(buffer, width, 200, 199).y, 0x55);
    EXPECT_EQ(At(buffer, width, 200, 248).y, 0x55);

    // Cut to the buffer: a copy near its corner stays inside (the sanitizer watches).
    std::vector<u8> small(size_t(100) * 20 * 2, 0);
    EXPECT_EQ(BinkCopyToBuffer(m, small.data(), 200, 20, 60, 10, BINKSURFACEYUY2), 0);
    EXPECT_EQ(At(small, 100, 60, 10).y, MovieBarColour(0).y);
    EXPECT_EQ(BinkCopyToBuffer(m, small.data(), 200, 20, 100, 0, BINKSURFACEYUY2), -1);
    EXPECT_EQ(BinkCopyToBuffer(m, small.data(), 200, 20, 0, 20, BINKSURFACEYUY2), -1);
    BinkClose(m);
}

TEST_F(Movie, KeyFramesAndSeeking)
{
    Put("Keys.bik", Small(64, 48, 40));
    HBINK m = BinkOpen("/Movies/Keys.bik", 0);
    ASSERT_NE(m, nullptr);
    struct Case { u32 frame, key; };
    const Case cases[] = {{1, 1}, {9, 1}, {10, 1}, {11, 11}, {25, 21}, {40, 31}, {0, 1}, {99, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(BinkGetKeyFrame(m, c.frame, 1), c.key);
    }
    // Forward one by one, then a jump back and one past the end (held to the last frame).
    for (u32 f = 1; f <= 5; ++f) {
        ASSERT_EQ(BinkDoFrame(m), 0);
        EXPECT_EQ(m->FrameNum, f);
        BinkNextFrame(m);
    }
    BinkGoto(m, 25, 1);
    EXPECT_EQ(m->FrameNum, 25u);
    EXPECT_EQ(BinkDoFrame(m), 0);
    BinkGoto(m, 3, 1);
    EXPECT_EQ(BinkDoFrame(m), 0);
    EXPECT_EQ(m->FrameNum, 3u);
    BinkGoto(m, 500, 1);
    EXPECT_EQ(m->FrameNum, 40u);
    EXPECT_EQ(BinkDoFrame(m), 0);
    BinkNextFrame(m);
    EXPECT_EQ(m->FrameNum, 40u) << "the last frame has no next one";
    BinkClose(m);
}

// On the host's clock a frame is due one frame time after the one before; the virtual clock
// makes every frame due at once, so the loop advances one movie frame per display frame.
TEST_F(Movie, TimingFollowsTheHostClock)
{
    Put("Time.bik", Small(64, 48, 40));
    FakeClock clock;
    HBINK m = BinkOpen("/Movies/Time.bik", 0);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(BinkDoFrame(m), 0);
    EXPECT_EQ(BinkShouldSkip(m), 0);
    // Too early for frame 2: the wait sleeps on the clock, at most a millisecond at a time.
    const int sleeps = FakeClock::Sleeps();
    int waits = 0;
    while (BinkWait(m) && waits < 1000) ++waits;
    EXPECT_GE(waits, 16);
    EXPECT_LE(waits, 18);
    EXPECT_GT(FakeClock::Sleeps(), sleeps);
    EXPECT_GE(FakeClock::Now(), kFrameNs);

    BinkNextFrame(m);
    ASSERT_EQ(BinkDoFrame(m), 0);
    EXPECT_EQ(BinkShouldSkip(m), 0);
    clock.Advance(3 * kFrameNs);                // the decoder fell behind
    EXPECT_EQ(BinkShouldSkip(m), 1);
    EXPECT_EQ(BinkWait(m), 0);

    // Paused, the movie's clock stands: nothing is late or early, and afterwards it goes on
    // from where it stood.
    BinkPause(m, 1);
    EXPECT_EQ(m->Paused, 1u);
    clock.Advance(100 * kFrameNs);
    EXPECT_EQ(BinkShouldSkip(m), 0);
    EXPECT_EQ(BinkWait(m), 0);
    BinkPause(m, 0);
    EXPECT_EQ(BinkShouldSkip(m), 1) << "still as late as before the pause";

    // Under the virtual clock: never late, never early.
    HostConfig().virtualClock = true;
    EXPECT_EQ(BinkShouldSkip(m), 0);
    BinkGoto(m, 5, 1);
    ASSERT_EQ(BinkDoFrame(m), 0);
    EXPECT_EQ(BinkWait(m), 0);
    BinkClose(m);
}

// The tone plays on the movie's voice at 32 kHz; volume 0 silences it, 32768 is full.
TEST_F(Movie, SoundPlaysThroughTheMixerAtItsVolume)
{
    Put("Tone.bik", Small(64, 48, 60));
    HBINK m = BinkOpen("/Movies/Tone.bik", 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BinkHostVoiceVolume(m), AX_VOLUME_ONE);
    const u32 framesPerVideo = AX_SAMPLE_RATE / 60 / AX_FRAME_SAMPLES;   // about one movie frame
    std::vector<s16> mix;
    for (int f = 0; f < 30; ++f) {
        ASSERT_EQ(BinkDoFrame(m), 0);
        ASSERT_TRUE(HostAudioRender(framesPerVideo, mix));
        BinkNextFrame(m);
    }
    EXPECT_GT(BinkHostSoundWritten(m), u64(mix.size() / 2));
    int peak;
    double hz;
    Measure(mix, peak, hz);
    EXPECT_NEAR(peak, 8000, 80);
    EXPECT_NEAR(hz, 1000.0, 30.0);

    BinkSetVolume(m, 0, 0);
    EXPECT_EQ(BinkHostVoiceVolume(m), 0);
    mix.clear();
    ASSERT_EQ(BinkDoFrame(m), 0);
    ASSERT_TRUE(HostAudioRender(framesPerVideo, mix));
    Measure(mix, peak, hz);
    EXPECT_EQ(peak, 0);

    BinkSetVolume(m, 0, 16384);
    EXPECT_EQ(BinkHostVoiceVolume(m), AX_VOLUME_ONE / 2);
    // Paused, the voice is still.
    BinkPause(m, 1);
    mix.clear();
    ASSERT_TRUE(HostAudioRender(framesPerVideo, mix));
    Measure(mix, peak, hz);
    EXPECT_EQ(peak, 0);
    BinkClose(m);
    EXPECT_EQ(AXGetNbFreeVoices(), AX_MAX_VOICES) << "the voice is freed with the movie";
}

// The movie fuzz target's seed is what the data kit writes (the writer is bit-exact).
TEST_F(Movie, FuzzSeedIsTheDataKitsMovie)
{
    MovieSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.frames = 6;
    spec.keyInterval = 3;
    spec.soundRate = 8000;
    const std::string path = Put("Seed.bik", spec);
    ASSERT_NE(path, "");
    const std::string bytes = TempDisc::Slurp(disc.Disc() / "Movies" / "Seed.bik");
    ExpectCorpusIsWritten("movie", {{"bars", std::vector<uint8_t>(bytes.begin(), bytes.end())}});
    HBINK m = BinkOpen(path.c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Frames, 6u);
    BinkClose(m);
}

} // namespace MovieSuite
