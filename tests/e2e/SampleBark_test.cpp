// The sample dog barks: the animation player its agent made plays the idle animation, whose
// key at 1 s (message 22) plays "SampleBark" through the sound service. The program's sound
// follows its frames (as pommet's does, with or without a device): the mix is silent before
// the key, holds the bark once from the key's frame at the level of the sound record, and the
// voice ends, freeing its track. The pommet binary's --audio-out file holds the same sound.
// The boot script's music is stopped before the first frame ("StopMUsic SampleMusic"), so the
// bark is heard alone.
#include "Support/SampleProgram.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Ax.h"
#include "Host.h"
#include "Render/World_Z.h"
#include "Services/SoundManager_Z.h"
#include "SoundWriters.h"
#include "Support/PommetRun.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.h"
#include "SampleSet.h"

namespace {

namespace fs = std::filesystem;

constexpr f32 kKeyTime = 1.0f;          // the idle animation's message 22 (AnimWriters.cpp)
constexpr int kFrames = 100;             // the program's frames here: the bark is over by then
constexpr int kPommetFrames = 150;
constexpr const char* kStopMusic = "StopMUsic SampleMusic";

// The samples of a 16-bit stereo WAV file (L R interleaved); empty when it is not one.
std::vector<s16> ReadWav(const fs::path& path, std::vector<char>* raw = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw) *raw = b;
    if (b.size() < 44 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 36, 4) != "data") return {};
    auto le32 = [&](size_t at) { return u32(u8(b[at])) | u32(u8(b[at + 1])) << 8 | u32(u8(b[at + 2])) << 16 | u32(u8(b[at + 3])) << 24; };
    if (le32(24) != AX_SAMPLE_RATE || u8(b[22]) != 2 || u8(b[34]) != 16 || le32(40) != b.size() - 44) return {};
    std::vector<s16> s((b.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = s16(u16(u8(b[44 + 2 * i])) | u16(u8(b[45 + 2 * i])) << 8);
    return s;
}

// Index of the first stereo sample from `from` on whose left or right is not 0; -1 when none.
long FirstSound(const std::vector<s16>& s, size_t from = 0)
{
    for (size_t i = from * 2; i < s.size(); ++i)
        if (s[i]) return long(i / 2);
    return -1;
}

// The audio frame the program mixes first after `frames` frames of the virtual clock.
size_t SampleAfterFrames(u32 frames)
{
    return size_t(u64(frames) * AX_SAMPLE_RATE / 60 / AX_FRAME_SAMPLES * AX_FRAME_SAMPLES);
}

// What the mixer makes of the sound record: its samples at 0 dB, centre pan on both sides.
std::vector<s16> ExpectedBark()
{
    const std::vector<int16_t> decoded = DecodeAdpcm(MakeSampleBark().adpcm);
    const s64 centre = s64(AX_VOLUME_ONE * 0.70710678118654752 + 0.5);   // cos(pi / 4)
    std::vector<s16> out;
    for (int16_t v : decoded) {
        const s16 side = s16((s64(v) * centre) >> 15);
        out.push_back(side);
        out.push_back(side);
    }
    return out;
}

class SampleBark : public SampleProgramTest {};

} // namespace

TEST_F(SampleBark, TheDogsIdleKeyBarksOnceAndTheVoiceEnds)
{
    const fs::path wav = fs::path(testing::TempDir()) / ("pommet_bark_" + std::to_string(getpid()) + ".wav");
    HostConfig().virtualClock = true;
    // As pommet --headless --audio-out sets its sound up.
    ASSERT_TRUE(HostAudioStartProgram(HOST_AUDIO_NULL, wav.string()));
    ASSERT_TRUE(StartSample());
    RunStartScript(kStopMusic);

    // The dog's agent made its animation player when the game gave it its node.
    World_Z* world = FindWorld(Name_Z("Town"));
    ASSERT_NE(world, nullptr);
    Node_ZHdl dog = world->GetNodeByName(Name_Z("SampleDog"));
    ASSERT_TRUE(dog.IsValid());
    AnimatedAgent_Z* agent = dynamic_cast<AnimatedAgent_Z*>((BaseObject_Z*)dog->GetAgent());
    ASSERT_NE(agent, nullptr);
    PlayAnim_ZHdl player = agent->GetPlayAnim();
    ASSERT_TRUE(player.IsValid());
    const PlayAnim_Z::MixAnim_Z& idle = player->GetChannel(0);
    ASSERT_TRUE(idle.m_Anim.IsValid());
    EXPECT_EQ(idle.m_Anim->GetName(), Name_Z("SampleDogIdle"));

    SoundManager_Z& sound = *gData.m_pSoundManager;
    auto tracksInUse = [&] {
        int n = 0;
        for (long t = 0; t < SoundManager_Z::NB_TRACKS; ++t) n += !sound.IsTrackFree(t);
        return n;
    };
    // The frame in which the key's window is played, counted as the host counts frames.
    u32 keyFrame = 0;
    int busyFrames = 0;
    while (HostGetFrameCount() < BootFrames() + u32(kFrames)) {
        const u32 before = HostGetFrameCount();
        const f32 from = idle.m_Time;
        Frame();
        if (!keyFrame && from < kKeyTime && idle.m_Time >= kKeyTime) {
            keyFrame = before;
            EXPECT_EQ(tracksInUse(), 1) << "the bark takes one track in the key's frame";
        }
        busyFrames += tracksInUse() != 0;
    }
    ASSERT_NE(keyFrame, 0u) << "the idle key was never played";
    EXPECT_EQ(tracksInUse(), 0);
    // A quarter second is 15 frames; its last samples end in the sixteenth.
    EXPECT_GE(busyFrames, 15);
    EXPECT_LE(busyFrames, 16);
    HostAudioFinish();

    const std::vector<s16> mix = ReadWav(wav);
    fs::remove(wav);
    ASSERT_EQ(mix.size() / 2, SampleAfterFrames(BootFrames() + kFrames));
    // After the boot (its music, stopped at its end): silence until the key's frame, then
    // the record's samples, then silence again.
    const size_t at = SampleAfterFrames(keyFrame);
    EXPECT_EQ(FirstSound(mix, SampleAfterFrames(BootFrames())), long(at));
    const std::vector<s16> bark = ExpectedBark();
    ASSERT_LE(at * 2 + bark.size(), mix.size());
    EXPECT_TRUE(std::equal(bark.begin(), bark.end(), mix.begin() + long(at * 2))) << "the bark differs from its record";
    EXPECT_EQ(FirstSound(mix, at + bark.size() / 2), -1) << "a second bark";

    // pommet itself, on the same clock: its file holds the bark at the key's time (within a
    // few frames: the test's turns of the start script need not match the program's loop), as
    // the record gives it, once, and silence around it.
    const fs::path out = fs::path(testing::TempDir()) / ("pommet_bark_e2e_" + std::to_string(getpid()) + ".wav");
    const std::string args = "--headless --virtual-clock --frames " + std::to_string(kPommetFrames) + " --audio-out '" +
                             out.string() + "' --exec '" + kStopMusic + "'";
    ASSERT_EQ(RunPommetQuiet(args, 100), 0) << args;
    const std::vector<s16> binary = ReadWav(out);
    fs::remove(out);
    ASSERT_EQ(binary.size() / 2, SampleAfterFrames(kPommetFrames));
    const long start = FirstSound(binary);
    ASSERT_GE(start, 0) << "pommet's run is silent";
    // NOTE: the binary's runs repeat byte for byte (SampleMusic_test.cpp), but its loop turns the
    // start script in other frames than this test does: its key may come some frames away from
    // this run's; the exact frame is checked above.
    // Its file begins with the game's first frame (PommetRun.h), as the key's here does after the boot's.
    const long atInGame = long(at) - long(SampleAfterFrames(BootFrames()));
    EXPECT_LE(std::abs(start - atInGame), long(12 * AX_SAMPLE_RATE / 60)) << start << " against " << atInGame;
    ASSERT_LE(size_t(start) * 2 + bark.size(), binary.size());
    EXPECT_TRUE(std::equal(bark.begin(), bark.end(), binary.begin() + start * 2)) << "pommet's bark differs from its record";
    EXPECT_EQ(FirstSound(binary, size_t(start) + bark.size() / 2), -1) << "a second bark";
}

// pommet --headless without the virtual clock: the mix follows the frames' real time, so each
// bark's voice ends: barks two seconds apart, a quarter second each.
TEST(SampleBarkE2E, AHeadlessRunEndsEveryVoice)
{
    const fs::path out = fs::path(testing::TempDir()) / ("pommet_bark_600_" + std::to_string(getpid()) + ".wav");
    const std::string args = "--headless --frames 600 --audio-out '" + out.string() + "' --exec '" + kStopMusic + "'";
    ASSERT_EQ(RunPommetQuiet(args, 110), 0) << args;
    const std::vector<s16> mix = ReadWav(out);
    fs::remove(out);
    const size_t second = AX_SAMPLE_RATE;
    ASSERT_GE(mix.size() / 2, 9 * second);          // ten seconds, more on a busy machine
    // Barks two seconds apart, each a quarter second long: count the runs of sound.
    int barks = 0;
    // The boot's music, from its start until the game's first frame stops it (off the virtual
    // clock the file holds the boot's frames too).
    size_t i = size_t(std::max(0L, FirstSound(mix)));
    for (size_t quiet = 0; i < mix.size() / 2 && quiet < second / 100; ++i) quiet = (mix[2 * i] || mix[2 * i + 1]) ? 0 : quiet + 1;
    while (i < mix.size() / 2) {
        const long start = FirstSound(mix, i);
        if (start < 0) break;
        // A run ends at 10 ms of silence.
        size_t end = size_t(start), quiet = 0;
        for (size_t j = size_t(start); j < mix.size() / 2 && quiet < second / 100; ++j) {
            quiet = (mix[2 * j] || mix[2 * j + 1]) ? 0 : quiet + 1;
            end = j;
        }
        ++barks;
        // The last may be cut by the end of the run.
        EXPECT_LT(end - size_t(start), second / 3) << "bark " << barks << " does not end";
        if (end + 1 < mix.size() / 2) {
            EXPECT_GT(end - size_t(start), second / 5) << "bark " << barks;
        }
        i = end + 1;
    }
    EXPECT_GE(barks, 3);
}
