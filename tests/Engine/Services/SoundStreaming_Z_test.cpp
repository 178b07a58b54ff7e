// The stream player inside the console sound service: DSP and WAV files written by the data
// kit on a disc folder of the test's own, played by the real streaming thread and disc worker
// under the virtual clock (each frame ends once the thread's pass and its reads are over), and
// heard through the null sink's mix.
#include "Core/AramManager_Z.h"
#include "Core/DVDHandler.h"
#include "Core/MemoryManager_Z.h"
#include "Host.h"
#include "HostDisc.h"
#include "Mix.h"
#include "Os.h"
#include "Services/PackManager_Z.h"
#include "Services/RVLSoundManager_Z.h"
#include "SoundWriters.h"
#include "Support/TestEngine.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

// This suite's own names, apart from the suites compiled with it in one unit.
namespace SoundStreamingZSuite {

namespace {

namespace fs = std::filesystem;
using SS = SoundStreaming_Z;

std::atomic<OSThread*> gMainThread{nullptr};

constexpr u32 kRing = SS::DSP_RING;

std::vector<u8> WavBytes(const std::vector<int16_t>& stereo) { return MakeWav(stereo, 32000, 2); }

// Stereo frames whose every sample is non-zero and tells its place: left i, right -i.
std::vector<int16_t> Ramp(u32 frames)
{
    std::vector<int16_t> s;
    for (u32 i = 0; i < frames; ++i) {
        const int16_t v = int16_t(1 + i % 30000);
        s.push_back(v);
        s.push_back(int16_t(-v));
    }
    return s;
}

// A DSP stream file of exactly `bytes` bytes: the header of a tone's encoding, its frames cut
// or padded with silent frames.
std::vector<u8> DspOfSize(u32 bytes, u32 rate = 32000)
{
    const u32 frames = (bytes - 96 + 7) / 8;
    std::vector<u8> f = MakeDspStream(MakeTone(440.0f, 8000.0f, frames * 14, rate), rate, false);
    f.resize(bytes, 0);
    return f;
}

class SoundStreamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        dir = fs::path(testing::TempDir()) / ("pommet_stream_" + std::to_string(getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(HostDiscSetRoot(dir.c_str()));
        env = std::make_unique<TestEngine<>>();
        gData.m_pAramManager = new AramManager_Z;
        gData.m_pAramManager->Init();
        gData.m_pPackManager = new PackManager_Z;
        sm = new RVLSoundManager_Z;
        gData.m_pSoundManager = sm;
        ASSERT_EQ(sm->Init(), 1);
        freeVoices = AXGetNbFreeVoices();
        auxRecords = gData.m_pAramManager->GetNbRecords();
    }
    void TearDown() override
    {
        DVDHandler::m_servicesCb = nullptr;
        DVDHandler::m_errReportCb = nullptr;
        DVDHandler::m_errResolutionCb = nullptr;
        sm->Shut();
        delete sm;
        gData.m_pSoundManager = nullptr;
        delete gData.m_pPackManager;
        gData.m_pPackManager = nullptr;
        env->Collect();
        env.reset();
        delete gData.m_pAramManager;
        gData.m_pAramManager = nullptr;
        HostResetForTests();
        fs::remove_all(dir);
    }

    void Write(const std::string& name, const std::vector<u8>& bytes)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write((const char*)bytes.data(), std::streamsize(bytes.size()));
    }

    // The player's path buffer: the disc path, then the key from character 128 on.
    static std::vector<char> Buffer(const std::string& path, const std::string& key)
    {
        std::vector<char> b(SS::PATH_SIZE + SS::NAME_SIZE + 1, 0);
        memcpy(b.data(), path.data(), std::min(path.size(), size_t(SS::PATH_SIZE)));
        memcpy(b.data() + SS::PATH_SIZE, key.data(), std::min(key.size(), size_t(SS::NAME_SIZE)));
        return b;
    }
    s32 Play(const std::string& file, StreamDataType kind, bool loop = false, const std::string& key = "")
    {
        return Streams().Play(Buffer(file, key.empty() ? file : key).data(), kind, loop ? 1 : 0, nullptr);
    }

    SS& Streams() { return sm->GetStreaming(); }

    // One frame: the service's update (which wakes the thread), the end of the frame (the
    // thread's pass and its reads end), then the audio frames due by then.
    void Frame()
    {
        sm->Update(1.0f / 60.0f);
        HostEndFrame();
        const u64 due = u64(HostGetFrameCount()) * AX_SAMPLE_RATE / 60 / AX_FRAME_SAMPLES;
        ASSERT_TRUE(HostAudioRender(u32(due - rendered), mix));
        rendered = due;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until pred holds (at most n); true when it did.
    template <class P> bool FramesUntil(int n, P pred)
    {
        for (int i = 0; i < n; ++i) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }

    // Stereo frame index of the first non-silent mix sample; -1 when none.
    long FirstSound() const
    {
        for (size_t i = 0; i < mix.size(); ++i)
            if (mix[i]) return long(i / 2);
        return -1;
    }

    // The mix from `at` on holds expected (L R interleaved) for `frames` stereo frames.
    ::testing::AssertionResult MixHolds(long at, const std::vector<int16_t>& expected, size_t frames) const
    {
        if (at < 0) return ::testing::AssertionFailure() << "no sound";
        for (size_t i = 0; i < frames * 2; ++i) {
            const size_t m = size_t(at) * 2 + i;
            if (m >= mix.size()) return ::testing::AssertionFailure() << "the mix ends at frame " << mix.size() / 2;
            if (mix[m] != expected[i % expected.size()])
                return ::testing::AssertionFailure() << "stereo frame " << i / 2 << (i % 2 ? " right" : " left") << ": "
                                                     << mix[m] << " instead of " << expected[i % expected.size()];
        }
        return ::testing::AssertionSuccess();
    }

    bool NothingHeld() const
    {
        return AXGetNbFreeVoices() == freeVoices && gData.m_pAramManager->GetNbRecords() == auxRecords;
    }

    fs::path dir;
    std::unique_ptr<TestEngine<>> env;
    RVLSoundManager_Z* sm = nullptr;
    std::vector<s16> mix;
    u64 rendered = 0;
    s32 freeVoices = 0;
    s32 auxRecords = 0;
};

} // namespace

TEST_F(SoundStreamingTest, PlayRefusesWhatItCannotPlayAndKeepsNothingForIt)
{
    Write("SHORT.DSP", DspOfSize(kRing - 1));
    Write("RING.DSP", DspOfSize(kRing));
    Write("MUSIC.WAV", WavBytes(Ramp(0x30000)));
    Write("OTHER.WAV", WavBytes(Ramp(0x30000)));
    EXPECT_EQ(Play("SHORT.DSP", STREAM_DSP), -5);
    EXPECT_EQ(Streams().GetSlotStatus(0), 0u);
    EXPECT_TRUE(NothingHeld()) << "a refused stream keeps its file, voice or ring";
    EXPECT_EQ(Play("NONE.DSP", STREAM_DSP), -1);
    EXPECT_EQ(Play("RING.DSP", STREAM_RESERVED), 5);
    EXPECT_EQ(Play("RING.DSP", StreamDataType(7)), -3);
    EXPECT_EQ(Streams().Play(nullptr, STREAM_DSP, 0, nullptr), -1);

    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "A"), 0);
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "A"), -2);
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "B"), 1);
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "C"), 2);
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "D"), 3);
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "E"), -3) << "a fifth DSP stream";
    EXPECT_EQ(Play("MUSIC.WAV", STREAM_WAV), 4);
    EXPECT_EQ(Play("OTHER.WAV", STREAM_WAV), -1) << "a second WAV stream";
    EXPECT_EQ(Streams().GetStatus("E"), 0u);

    // Keys are kept and compared on 16 characters, never read or written past them.
    Frames(2);
    for (const char* k : {"A", "B", "C", "D"}) EXPECT_EQ(Streams().Stop(k), k[0] - 'A');
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "ABCDEFGHIJKLMNOP"), 0);
    EXPECT_EQ(Streams().GetStatus("ABCDEFGHIJKLMNOPQRST"), 2u);
    EXPECT_EQ(Play("RING.DSP", STREAM_DSP, false, "ABCDEFGHIJKLMNOPXYZ"), -2);
    // A disc path that fills the 128-character part is refused.
    EXPECT_EQ(Streams().Play(Buffer(std::string(128, 'A'), "LONG").data(), STREAM_DSP, 0, nullptr), -1);
    EXPECT_EQ(sm->PlayStreamSound((std::string(140, 'A') + ".DSP").c_str(), 0, Node_ZHdl(), Node_ZHdl()), -1);
    EXPECT_EQ(Streams().Stop("NOBODY"), -1);
    EXPECT_EQ(Streams().Stop(nullptr), -1);
}

// The WAV ring is filled from byte 44 on, and every refill goes on from where the last read's
// sound stopped: a ramp is heard whole, also across the second read (0x80000 bytes in), and a
// stream that does not loop ends with its last 512 bytes zeroed, then gives its slot back.
TEST_F(SoundStreamingTest, ANonLoopingWavPlaysWholeAcrossItsReadsAndEndsZeroed)
{
    const u32 frames = 0x90000 / 4;
    const std::vector<int16_t> ramp = Ramp(frames);
    Write("RAMP.WAV", WavBytes(ramp));
    ASSERT_EQ(Play("RAMP.WAV", STREAM_WAV), 4);
    ASSERT_TRUE(FramesUntil(400, [&] { return Streams().GetSlotStatus(4) == 0; })) << "the stream never ended";
    EXPECT_TRUE(NothingHeld());
    Frames(2);
    const long at = FirstSound();
    EXPECT_LE(at, long(3 * AX_SAMPLE_RATE / 60)) << "the music starts in the first frames";
    std::vector<int16_t> expected = ramp;
    std::fill(expected.end() - 256, expected.end(), 0);   // the last 512 bytes
    expected.resize(expected.size() + 2 * 1000, 0);        // then silence
    EXPECT_TRUE(MixHolds(at, expected, expected.size() / 2));
}

// Loops wrap inside one refill: the WAV from byte 44, the DSP file from byte 96, with no gap.
TEST_F(SoundStreamingTest, LoopsWrapToTheirLoopStartInsideOneRefill)
{
    const std::vector<int16_t> ramp = Ramp(0x90000 / 4);
    Write("LOOP.WAV", WavBytes(ramp));
    ASSERT_EQ(Play("LOOP.WAV", STREAM_WAV, true), 4);
    Frames(int(60 * 5.5));
    const long at = FirstSound();
    ASSERT_GE(at, 0);
    EXPECT_TRUE(MixHolds(at, ramp, mix.size() / 2 - size_t(at))) << "the WAV loop";
    EXPECT_EQ(Streams().GetSlot(4).m_nReadPos, 44u + 0x70000) << "read position after the wrap and one refill";
}

TEST_F(SoundStreamingTest, ADspLoopWrapsFromByte96)
{
    // 0x50000 bytes of frames: the first refill after the ring reads its last 0x10000 bytes and
    // goes on from byte 96.
    const u32 frameBytes = 0x50000;
    const std::vector<u8> file = DspOfSize(96 + frameBytes, 128000);
    Write("LOOP.DSP", file);
    ASSERT_EQ(Play("LOOP.DSP", STREAM_DSP, true), 0);
    ASSERT_TRUE(FramesUntil(60 * 8, [&] { return Streams().GetSlot(0).m_nReadPos == 96 + 0x10000; }))
        << "no wrap: read position " << Streams().GetSlot(0).m_nReadPos;
    // The refilled half holds the end of the data, then its start again.
    const u8* ring = (const u8*)(uintptr_t)Streams().GetAuxAddress(0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(memcmp(ring, file.data() + 96 + kRing, 0x10000), 0);
    EXPECT_EQ(memcmp(ring + 0x10000, file.data() + 96, 0x10000), 0);
    EXPECT_NE(Streams().GetSlotStatus(0) & SS::ST_PLAYING, 0u);
}

// A looping WAV shorter than one refill repeats its loop until each read is full.
TEST_F(SoundStreamingTest, ALoopShorterThanOneRefillRepeatsUntilTheBufferIsFull)
{
    const std::vector<int16_t> ramp = Ramp(1000);   // 4,000 bytes
    Write("TINY.WAV", WavBytes(ramp));
    ASSERT_EQ(Play("TINY.WAV", STREAM_WAV, true), 4);
    Frames(60 * 6);
    const long at = FirstSound();
    EXPECT_TRUE(MixHolds(at, ramp, mix.size() / 2 - size_t(at)));
}

// Fewer than 32 bytes left at a refill: the end of the data for a stream that does not loop
// (it ends and gives its slot back), the loop point for one that loops.
TEST_F(SoundStreamingTest, FewerThan32BytesLeftAreTheEndOrTheLoopPoint)
{
    const std::vector<u8> file = DspOfSize(96 + kRing + kRing / 2 + 16, 128000);
    Write("ONCE.DSP", file);
    Write("AGAIN.DSP", file);
    ASSERT_EQ(Play("ONCE.DSP", STREAM_DSP), 0);
    ASSERT_EQ(Play("AGAIN.DSP", STREAM_DSP, true), 1);
    // The looping one's second refill reads the last 16 bytes, then the loop from byte 96.
    ASSERT_TRUE(FramesUntil(60 * 5, [&] { return Streams().GetSlot(1).m_nReadPos == 96 + kRing / 2 - 16; }));
    const u8* ring = (const u8*)(uintptr_t)Streams().GetAuxAddress(1);
    EXPECT_EQ(memcmp(ring + kRing / 2, file.data() + 96 + kRing + kRing / 2, 16), 0);
    EXPECT_EQ(memcmp(ring + kRing / 2 + 16, file.data() + 96, kRing / 2 - 16), 0);
    ASSERT_TRUE(FramesUntil(60 * 12, [&] { return Streams().GetSlotStatus(0) == 0; }))
        << "the last buffer replays for ever";
    EXPECT_EQ(AXGetNbFreeVoices(), freeVoices - 1);
    EXPECT_NE(Streams().GetSlotStatus(1) & SS::ST_PLAYING, 0u);
}

// Stopping one of two streams drops only its own pending read: the other goes on refilling.
// A read that fails ends its stream with a message.
TEST_F(SoundStreamingTest, StoppingOneStreamLeavesTheOtherRefillingAndAFailedReadEndsItsStream)
{
    const std::vector<u8> file = DspOfSize(96 + 4 * kRing, 128000);
    Write("ONE.DSP", file);
    Write("TWO.DSP", file);
    Write("THREE.DSP", file);
    ASSERT_EQ(Play("ONE.DSP", STREAM_DSP), 0);
    ASSERT_EQ(Play("TWO.DSP", STREAM_DSP), 1);
    // Both cross into their second half in one frame: ONE's refill is read, TWO's waits.
    ASSERT_TRUE(FramesUntil(60 * 4, [&] { return Streams().GetNbPending(1) == 1; }));
    EXPECT_EQ(Streams().GetNbPending(0), 0u);
    EXPECT_EQ(Streams().Stop("ONE.DSP"), 0);
    ASSERT_TRUE(FramesUntil(3, [&] { return !(Streams().GetSlotStatus(1) & SS::ST_READING); }))
        << "TWO's read was dropped with ONE";
    const u8* ring = (const u8*)(uintptr_t)Streams().GetAuxAddress(1);
    EXPECT_EQ(memcmp(ring, file.data() + 96 + kRing, kRing / 2), 0) << "TWO's first half was not refilled";

    ASSERT_EQ(Play("THREE.DSP", STREAM_DSP), 0);
    Frames(2);
    // THREE's file is cut on the host after its first read: its refill comes up short.
    fs::resize_file(dir / "THREE.DSP", 96 + kRing);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(FramesUntil(60 * 4, [&] { return Streams().GetSlotStatus(0) == 0; })) << "the failed read was played";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("SoundStreaming_Z : THREE.DSP cannot be read; the stream ends"), std::string::npos) << err;
    EXPECT_FALSE(Streams().GetStatus("THREE.DSP"));
    EXPECT_NE(Streams().GetSlotStatus(1) & SS::ST_PLAYING, 0u) << "TWO ended with THREE";
}

// A drive busy for more than a second while a refill is in flight mutes the music until the
// read is in; music paused before stays paused.
TEST_F(SoundStreamingTest, ABusyDriveMutesTheMusicUntilTheReadIsIn)
{
    Write("MUSIC.WAV", WavBytes(Ramp(0x100000 / 4)));
    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore ? "paused before" : "playing");
        ASSERT_EQ(Play("MUSIC.WAV", STREAM_WAV, true), 4);
        Frames(2);
        AXVPB* left = Streams().GetVoice(4, 0);
        AXVPB* right = Streams().GetVoice(4, 1);
        // Just before the voice crosses into its second half, the drive turns busy for 1.5 s.
        const u32 a = AXHostMapSampleMemory((const void*)(uintptr_t)Streams().GetAuxAddress(4), SS::WAV_RING);
        ASSERT_TRUE(FramesUntil(200, [&] { return AXGetVoiceCurrentAddr(left) > a / 2 + SS::WAV_RING / 8 - 600; }));
        HostDiscQueueCondition(DVD_STATE_BUSY, 1.5f);
        // The refill is in flight now (a paused stream is not refilled).
        ASSERT_TRUE(FramesUntil(3, [&] { return (Streams().GetSlotStatus(4) & SS::ST_READING) != 0; }));
        if (pausedBefore) sm->PauseMusic();
        const u32 queued = HostGetFrameCount();
        EXPECT_TRUE(FramesUntil(50, [&] { return MIXGetInput(left) == MIX_LEVEL_SILENT; }) == pausedBefore)
            << "muted before the drive was busy for a second";
        ASSERT_TRUE(FramesUntil(100, [&] { return MIXGetInput(left) == MIX_LEVEL_SILENT; }));
        EXPECT_EQ(MIXGetInput(right), MIX_LEVEL_SILENT);
        EXPECT_NE(Streams().GetSlotStatus(4) & SS::ST_READING, 0u);
        ASSERT_TRUE(FramesUntil(100, [&] { return !(Streams().GetSlotStatus(4) & SS::ST_READING); }));
        // (1.5 s is 90 frames; the looks at the held drive, the thread's one a frame among them,
        // move the virtual clock on by a millisecond each.)
        EXPECT_GE(HostGetFrameCount() - queued, 80u) << "the read ended while the drive was busy";
        Frame();
        EXPECT_EQ(MIXGetInput(left), pausedBefore ? MIX_LEVEL_SILENT : 0);
        EXPECT_EQ((Streams().GetSlotStatus(4) & SS::ST_PAUSED) != 0, pausedBefore);
        sm->StopStreamSound("MUSIC.WAV");
        Frame();
    }
}

// The game's disc-error callbacks as the streaming thread calls them: what was reported and
// ended, and whether each call came from another thread than the test's (the main thread).
struct DiscReports {
    std::atomic<int> reports{0}, ends{0}, lastReport{-1}, lastEnd{-1}, onMain{0};
};
DiscReports gDisc;
void SpyReport(DVDHandler::DVDERR err)
{
    ++gDisc.reports;
    gDisc.lastReport = err;
    gDisc.onMain += OSGetCurrentThread() == gMainThread;
}
void SpyEnd(DVDHandler::DVDERR err)
{
    ++gDisc.ends;
    gDisc.lastEnd = err;
    gDisc.onMain += OSGetCurrentThread() == gMainThread;
}

// A drive condition while a refill waits (read in flight, or read by the thread itself): the streaming thread reports the error
// screens of the disc handler's rules through the game's report callback (an error state at
// once, a busy drive after 2.0 s, a shorter one not at all), and the screen's end through the
// resolution callback once the read is in; the music is muted meanwhile and back after.
TEST_F(SoundStreamingTest, ADiscErrorDuringARefillIsReportedByTheStreamingThreadUntilTheReadIsIn)
{
    gMainThread = OSGetCurrentThread();
    DVDHandler::m_errReportCb = SpyReport;
    DVDHandler::m_errResolutionCb = SpyEnd;
    // The first refill of MUSIC.WAV is read in flight; that of WRAP.WAV, 0x10000 bytes from its
    // end, is read by the thread itself, wrapping to the loop start.
    Write("MUSIC.WAV", WavBytes(Ramp(0x100000 / 4)));
    Write("WRAP.WAV", WavBytes(Ramp(0x90000 / 4)));
    const struct Case {
        const char* file;
        s32 state;
        f32 seconds;
        int shown;          // the screen reported, -1 none
        int minFrames;      // frames at least from the read's start to the first report
    } cases[] = {
        {"MUSIC.WAV", DVD_STATE_NO_DISK, 1.0f, DVDHandler::DVDERR_NO_DISK, 0},
        {"MUSIC.WAV", DVD_STATE_RETRY, 0.5f, DVDHandler::DVDERR_RETRY, 0},
        {"MUSIC.WAV", DVD_STATE_BUSY, 1.5f, -1, 0},
        {"MUSIC.WAV", DVD_STATE_BUSY, 2.5f, DVDHandler::DVDERR_BUSY, 95},
        {"WRAP.WAV", DVD_STATE_WRONG_DISK, 1.0f, DVDHandler::DVDERR_WRONG_DISK, 0},
        {"WRAP.WAV", DVD_STATE_BUSY, 2.5f, DVDHandler::DVDERR_BUSY, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + std::to_string(c.state) + " for " + std::to_string(c.seconds) + " s");
        gDisc.reports = gDisc.ends = gDisc.onMain = 0;
        gDisc.lastReport = gDisc.lastEnd = -1;
        ASSERT_EQ(Play(c.file, STREAM_WAV, true), 4);
        Frames(2);
        AXVPB* left = Streams().GetVoice(4, 0);
        const u32 a = AXHostMapSampleMemory((const void*)(uintptr_t)Streams().GetAuxAddress(4), SS::WAV_RING);
        ASSERT_TRUE(FramesUntil(200, [&] { return AXGetVoiceCurrentAddr(left) > a / 2 + SS::WAV_RING / 8 - 600; }));
        HostDiscQueueCondition(c.state, c.seconds);
        // (The thread's pass may end after a frame whose end a held drive does not wait for.)
        ASSERT_TRUE(FramesUntil(10, [&] { return (Streams().GetSlotStatus(4) & SS::ST_READING) != 0; }));
        int frames = 0;
        while (gDisc.reports == 0 && (Streams().GetSlotStatus(4) & SS::ST_READING) && frames < 300) {
            Frame();
            ++frames;
        }
        if (c.shown < 0) {
            EXPECT_EQ(gDisc.reports, 0);
        } else {
            ASSERT_GT(gDisc.reports, 0);
            EXPECT_EQ(gDisc.lastReport, c.shown);
            EXPECT_GE(frames, c.minFrames);
            EXPECT_LE(frames, c.minFrames + 30);
            EXPECT_EQ(MIXGetInput(left), MIX_LEVEL_SILENT);
            EXPECT_EQ(gDisc.ends, 0) << "ended while the read waits";
        }
        ASSERT_TRUE(FramesUntil(200, [&] { return !(Streams().GetSlotStatus(4) & SS::ST_READING); }));
        Frame();
        EXPECT_EQ(gDisc.ends, c.shown < 0 ? 0 : 1);
        EXPECT_EQ(gDisc.lastEnd, c.shown);
        EXPECT_EQ(gDisc.onMain, 0) << "a report or an end from the main thread";
        EXPECT_EQ(MIXGetInput(left), 0) << "the music stays muted";
        Frames(3);
        EXPECT_EQ(gDisc.ends, c.shown < 0 ? 0 : 1);
        sm->StopStreamSound(c.file);
        Frame();
    }
}

// A stereo pack entry starts its two channels panned hard left and right; an entry flagged as
// both channels is refused with nothing held.
TEST_F(SoundStreamingTest, AStereoPackEntryStartsTwoPannedSlots)
{
    std::vector<u8> pack(3 * kRing, 0);
    for (size_t i = 0; i < pack.size(); ++i) pack[i] = u8(i * 7);
    Write("PACK.BIN", pack);
    SoundTOCEntry entries[4];
    const char* names[4] = {"PAIR", "PAIR", "BOTH", "MONO"};
    const u32 flags[4] = {SoundTOCEntry::FLAG_RIGHT, SoundTOCEntry::FLAG_LEFT,
                          SoundTOCEntry::FLAG_LEFT | SoundTOCEntry::FLAG_RIGHT, 0};
    for (int i = 0; i < 4; ++i) {
        entries[i].m_nNameId = Name_Z(names[i]).m_ID;
        entries[i].m_nSampleRate = 32000;
        entries[i].m_nOffset = i < 2 ? u32(i) * kRing : 2 * kRing;
        entries[i].m_nSize = kRing;
        entries[i].m_nFlags = flags[i];
    }
    ASSERT_TRUE(gData.m_pPackManager->AddPack(7, "PACK.BIN", entries, 4));
    EXPECT_EQ(gData.m_pPackManager->GetSoundTocIdFromPack(7, Name_Z("PAIR"), CARE_LEFT), 1);
    EXPECT_EQ(gData.m_pPackManager->GetSoundTocIdFromPack(7, Name_Z("PAIR"), CARE_ANY), 0);
    EXPECT_EQ(gData.m_pPackManager->GetSoundTocIdFromPack(8, Name_Z("PAIR"), CARE_ANY), -1);

    long second = 0;
    EXPECT_EQ(Streams().PlayFromPack(7, "BOTH", STREAM_DSP, 0, nullptr, second, CARE_ANY), -4);
    EXPECT_EQ(second, SS::NO_SECOND);
    EXPECT_EQ(Streams().GetSlotStatus(0), 0u);
    EXPECT_TRUE(NothingHeld());
    EXPECT_EQ(Streams().PlayFromPack(7, "NONE", STREAM_DSP, 0, nullptr, second, CARE_ANY), -1);
    EXPECT_EQ(Streams().PlayFromPack(9, "PAIR", STREAM_DSP, 0, nullptr, second, CARE_ANY), -1);
    EXPECT_TRUE(NothingHeld());

    const s32 track = sm->PlayStreamSoundFromPack(7, "pair", 0, Node_ZHdl(), Node_ZHdl());
    ASSERT_GE(track, 1);
    // The right channel's entry comes first: it pans hard right and starts the left one.
    EXPECT_EQ(MIXGetPan(Streams().GetVoice(0, 0)), 127);
    EXPECT_EQ(MIXGetPan(Streams().GetVoice(1, 0)), 0);
    EXPECT_EQ(Streams().GetSlot(1).m_nPackOffset, kRing);
    EXPECT_EQ(sm->GetEmiter(track).m_nStreamSlot, 0);
    Frames(3);
    // Each ring holds its own entry's data, from the entry's offset (no header).
    EXPECT_EQ(memcmp((const u8*)(uintptr_t)Streams().GetAuxAddress(1), pack.data() + kRing, kRing), 0);
    EXPECT_EQ(AXGetVoiceState(Streams().GetVoice(0, 0)), AX_PB_STATE_RUN);
    EXPECT_EQ(AXGetVoiceState(Streams().GetVoice(1, 0)), AX_PB_STATE_RUN);
    sm->StopStreamSound("PAIR");
    sm->StopStreamSound("PAIR");
    Frame();
    EXPECT_FALSE(sm->IsAnyStreamPlaying());
    EXPECT_TRUE(sm->IsTrackFree(track)) << "the stream track outlived its slot";
}

// A data-build pass ("EnableBF Write") starts no stream, from a file or from a pack; the
// pass over, the same calls play.
TEST_F(SoundStreamingTest, ADataBuildPassStartsNoStream)
{
    Write("VOICE.DSP", DspOfSize(96 + kRing));
    Write("MUSIC.WAV", WavBytes(Ramp(0x30000)));
    Write("PACK.BIN", std::vector<u8>(kRing, 1));
    SoundTOCEntry entry;
    entry.m_nNameId = Name_Z("MONO").m_ID;
    entry.m_nSampleRate = 32000;
    entry.m_nOffset = 0;
    entry.m_nSize = kRing;
    entry.m_nFlags = 0;
    ASSERT_TRUE(gData.m_pPackManager->AddPack(7, "PACK.BIN", &entry, 1));

    gData.m_pClassManager->SetBFModes(0, 1);
    EXPECT_EQ(sm->PlayStreamSound("voice.dsp", 2, Node_ZHdl(), Node_ZHdl()), -1);
    EXPECT_EQ(sm->PlayStreamSound("music.wav", 2, Node_ZHdl(), Node_ZHdl()), -1);
    EXPECT_EQ(sm->PlayStreamSoundFromPack(7, "mono", 0, Node_ZHdl(), Node_ZHdl()), -1);
    Frames(2);
    EXPECT_FALSE(sm->IsAnyStreamPlaying());
    EXPECT_TRUE(NothingHeld());

    gData.m_pClassManager->SetBFModes(1, 0);
    EXPECT_GE(sm->PlayStreamSound("voice.dsp", 2, Node_ZHdl(), Node_ZHdl()), 1);
    sm->PlayStreamSound("music.wav", 2, Node_ZHdl(), Node_ZHdl());
    EXPECT_TRUE(sm->IsStreamPlaying("MUSIC.WAV"));
    EXPECT_GE(sm->PlayStreamSoundFromPack(7, "mono", 0, Node_ZHdl(), Node_ZHdl()), 1);
    gData.m_pClassManager->SetBFModes(0, 0);
}

// The sound service's stream API: a DSP stream takes a track that lives as long as its slot;
// the music gets none; volume, pause and mute reach the stream voices.
TEST_F(SoundStreamingTest, TheSoundServiceFrontsTheStreams)
{
    Write("VOICE.DSP", DspOfSize(96 + kRing));
    Write("MUSIC.WAV", WavBytes(Ramp(0x30000)));
    const s32 track = sm->PlayStreamSound("voice.dsp", 2, Node_ZHdl(), Node_ZHdl());
    ASSERT_GE(track, 1);
    EXPECT_EQ(sm->GetEmiter(track).m_nFlags, 0x381u);
    EXPECT_EQ(sm->GetEmiter(track).m_nStreamSlot, 0);
    EXPECT_TRUE(sm->IsStreamPlaying("x\\Voice.Dsp"));
    EXPECT_NE(Streams().GetSlotStatus(0) & SS::ST_LOOP, 0u);
    EXPECT_EQ(sm->PlayStreamSound("music.wav", 0, Node_ZHdl(), Node_ZHdl()), -1) << "the music gets no track";
    EXPECT_TRUE(sm->IsStreamPlaying("MUSIC.WAV"));
    EXPECT_EQ(sm->PlayStreamSound("music.ogg", 0, Node_ZHdl(), Node_ZHdl()), -1);
    Frames(3);
    AXVPB* left = Streams().GetVoice(4, 0);
    AXVPB* right = Streams().GetVoice(4, 1);
    AXVPB* voice = Streams().GetVoice(0, 0);
    EXPECT_EQ(MIXGetPan(left), 0);
    EXPECT_EQ(MIXGetPan(right), 127);
    EXPECT_EQ(MIXGetInput(left), 0);
    sm->SetMusicVol(0.5f);
    EXPECT_EQ(MIXGetInput(left), -103);
    EXPECT_EQ(MIXGetInput(right), -103);
    sm->PauseMusic();
    EXPECT_EQ(MIXGetInput(left), MIX_LEVEL_SILENT);
    sm->SetMusicVol(1.0f);
    EXPECT_EQ(MIXGetInput(left), MIX_LEVEL_SILENT) << "a paused stream stays silent";
    sm->UnPauseMusic();
    EXPECT_EQ(MIXGetInput(left), 0);
    sm->SetMuteState(8);
    EXPECT_EQ(MIXGetInput(left), MIX_LEVEL_SILENT);
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_RUN);
    sm->SetMuteState(4);
    EXPECT_EQ(MIXGetInput(left), 0);
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
    sm->SetMuteState(0);
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_RUN);

    sm->StopStreamSound("VOICE.DSP");
    EXPECT_FALSE(sm->IsStreamPlaying("VOICE.DSP"));
    EXPECT_TRUE(sm->IsAnyStreamPlaying());
    Frame();
    EXPECT_TRUE(sm->IsTrackFree(track));
    sm->StopStreamSound("MUSIC.WAV");
    EXPECT_FALSE(sm->IsAnyStreamPlaying());
    Frame();
    EXPECT_TRUE(NothingHeld());
}

// The data kit's DSP stream file reads back; the player hears its frames as encoded.
TEST_F(SoundStreamingTest, DspStreamFilesRoundTripThroughThePlayer)
{
    const std::vector<int16_t> tone = MakeTone(300.0f, 9000.0f, 40000, 32000);
    std::vector<u8> file = MakeDspStream(tone, 32000, false);
    AdpcmSound back;
    u32 rate = 0;
    std::string error;
    ASSERT_TRUE(ReadDspStream(file, back, rate, error)) << error;
    EXPECT_EQ(rate, 32000u);
    EXPECT_EQ(back.coefs, EncodeAdpcm(tone).coefs);
    EXPECT_EQ(DecodeAdpcm(back), DecodeAdpcm(EncodeAdpcm(tone)));
    AdpcmSound refused;
    EXPECT_FALSE(ReadDspStream(std::vector<u8>(95, 0), refused, rate, error));
    std::vector<u8> lying = file;
    lying[0] = 0x7F;
    EXPECT_FALSE(ReadDspStream(lying, refused, rate, error));

    file.resize(96 + kRing + kRing / 2, 0);   // long enough to stream
    Write("TONE.DSP", file);
    ASSERT_EQ(Play("TONE.DSP", STREAM_DSP), 0);
    Frames(90);
    const std::vector<int16_t> decoded = DecodeAdpcm(back);
    const s64 centre = s64(AX_VOLUME_ONE * 0.70710678118654752 + 0.5);
    std::vector<int16_t> expected;
    for (int16_t v : decoded) {
        const int16_t side = int16_t((s64(v) * centre) >> 15);
        expected.push_back(side);
        expected.push_back(side);
    }
    // The tone starts at 0: the mix's first sound is the encoding's first sound.
    long lead = 0;
    while (!expected[size_t(lead) * 2]) ++lead;
    EXPECT_TRUE(MixHolds(FirstSound() - lead, expected, decoded.size() - 2));
}

} // namespace SoundStreamingZSuite
