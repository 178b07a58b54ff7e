/*
 * Drives the audio layer's voices and mixer directly, rendering frames on the host and comparing
 * what comes out with the data kit's own ADPCM decoder. The fixture resets the host before each
 * test. Play maps a sound's bytes into sample memory, points a voice at them and starts it;
 * TearDown unmaps every mapped region before a second reset. HostAudioRender mixes whole frames
 * into interleaved stereo and runs the registered frame callback once per frame.
 * HostAudioStartProgram instead hands the mixing to HostEndFrame under the virtual clock. The
 * remote speaker ring, the wave writer and settings changed from a second thread are checked the
 * same way.
 */
#include "Ax.h"
#include "Host.h"
#include "Mix.h"
#include "SoundWriters.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Keeps the host in a fresh state around every test, so voices, callbacks and clock settings left
// by one test cannot leak into the next.
class AxTest : public ::testing::Test {
protected:
    void SetUp() override { HostResetForTests(); }
    void TearDown() override
    {
        // Unmapping before the reset releases every region Play or a test mapped, in the order
        // they were mapped.
        for (u32 p : mapped) AXHostUnmapSampleMemory(p);
        HostResetForTests();
    }

    // A voice playing the bytes from their first sample at rate / 32000, main mix left only.
    AXVPB* Play(const AdpcmSound& s, u32 rate = AX_SAMPLE_RATE, bool loop = false)
    {
        // The mapped address is in bytes. A zero result would make every address below
        // meaningless, so it is checked.
        const u32 p = AXHostMapSampleMemory(s.bytes.data(), u32(s.bytes.size()));
        EXPECT_NE(p, 0u);
        mapped.push_back(p);
        AXVPB* v = AXAcquireVoice(30, nullptr, 0);
        // ADPCM addresses count nibbles, two to a byte, so byte p is nibble 2p. The +2 skips the
        // two nibbles of the first frame's header byte. The end is the last nibble of the buffer,
        // inclusive. For example, with p = 0x1000 and 16 bytes, start is 0x2002 and end is 0x201F.
        const u32 start = 2 * p + 2, end = 2 * (p + u32(s.bytes.size())) - 1;
        // The loop address is set to the start, so a looping voice goes back to the first sample
        // rather than to the header.
        AXPBADDR addr{u16(loop), AX_PB_FORMAT_ADPCM, u16(start >> 16), u16(start), u16(end >> 16), u16(end),
                      u16(start >> 16), u16(start)};
        AXSetVoiceAddr(v, &addr);
        AXPBADPCM adpcm{};
        for (int i = 0; i < 8; ++i) {
            adpcm.a[i][0] = u16(s.coefs[2 * i]);
            adpcm.a[i][1] = u16(s.coefs[2 * i + 1]);
        }
        adpcm.pred_scale = s.bytes[0];                  // the first frame's header, as a sound's block holds it
        AXSetVoiceAdpcm(v, &adpcm);
        // The loop context reuses the first header with zeroed history, so each pass round the
        // ring decodes like the first one.
        AXPBADPCMLOOP loopContext{s.bytes[0], 0, 0};
        AXSetVoiceAdpcmLoop(v, &loopContext);
        AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
        // For example, 16000 gives a ratio of 0.5: each input sample spans two outputs.
        AXSetVoiceSrcRatio(v, f32(rate) / f32(AX_SAMPLE_RATE));
        AXPBMIX mix{};
        mix.vL = AX_VOLUME_ONE;
        AXSetVoiceMix(v, &mix);
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        return v;
    }

    // Interleaved stereo holds left samples at even indices, so this keeps every other sample
    // starting at 0.
    static std::vector<s16> Left(const std::vector<s16>& stereo)
    {
        std::vector<s16> l;
        for (size_t i = 0; i < stereo.size(); i += 2) l.push_back(stereo[i]);
        return l;
    }

    // Addresses returned by AXHostMapSampleMemory, kept only so TearDown can unmap them.
    std::vector<u32> mapped;
};

} // namespace

TEST_F(AxTest, OneVoiceAtUnitGainIsItsDecodedSamplesAndTheCodecStaysClose)
{
    // 14 * 200 samples is 200 whole ADPCM frames of 14 samples, so the encoder has no partial
    // frame to pad.
    const std::vector<int16_t> tone = MakeTone(440.0f, 12000.0f, 14 * 200, AX_SAMPLE_RATE);
    const AdpcmSound s = EncodeAdpcm(tone);
    const std::vector<int16_t> decoded = DecodeAdpcm(s);
    ASSERT_EQ(decoded.size(), tone.size());
    // The codec's error: four bits a sample leave well under 2% of the amplitude.
    double err = 0;
    for (size_t i = 0; i < tone.size(); ++i) err += double(decoded[i] - tone[i]) * (decoded[i] - tone[i]);
    // The root-mean-square error must stay under 240, which is 2% of the 12000 amplitude.
    EXPECT_LT(std::sqrt(err / double(tone.size())), 240.0);

    AXVPB* v = Play(s);
    std::vector<s16> out;
    // 30 frames give far more outputs than the 2800 samples of the sound, which leaves a silent
    // tail to check after the end.
    ASSERT_TRUE(HostAudioRender(30, out));
    const std::vector<s16> left = Left(out);
    for (size_t i = 0; i < decoded.size(); ++i) {
        ASSERT_EQ(left[i], decoded[i]) << "sample " << i;
        ASSERT_EQ(out[2 * i + 1], 0) << "right channel, sample " << i;
    }
    // Past its end the voice stops and is silent.
    EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);
    for (size_t i = decoded.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0);
}

TEST_F(AxTest, RateConversionStretchesAndLoopingVoicesGoRoundTheirRing)
{
    const AdpcmSound s = EncodeAdpcm(MakeTone(200.0f, 8000.0f, 14 * 20, 16000));
    const std::vector<int16_t> decoded = DecodeAdpcm(s);
    AXVPB* half = Play(s, 16000);
    std::vector<s16> out;
    // 5 frames of 96 samples make 480 outputs. At a ratio of 0.5 these use 240 of the tone's 280
    // inputs, so the voice is still running afterwards.
    HostAudioRender(5, out);                        // 480 outputs: 240 inputs
    const std::vector<s16> left = Left(out);
    // Only the first 199 pairs are compared, because each interpolated output needs the next input
    // as well.
    for (size_t i = 0; i + 1 < 200; ++i) {
        ASSERT_EQ(left[2 * i], decoded[i]);
        // Linear conversion at half rate puts each odd output halfway between its neighbours. The
        // arithmetic shift rounds toward negative infinity.
        ASSERT_EQ(left[2 * i + 1], s16((decoded[i] + decoded[i + 1]) >> 1)) << i;   // halfway
    }
    EXPECT_EQ(AXGetVoiceState(half), AX_PB_STATE_RUN);
    AXFreeVoice(half);

    AXVPB* ring = Play(s, AX_SAMPLE_RATE, true);
    out.clear();
    // 1920 outputs at unit rate go round the 280-sample ring about six and a half times. A looping
    // voice must still be running, with its current address between the loop address and one past
    // the end.
    HostAudioRender(20, out);                        // 1920 samples over a ring of 280
    EXPECT_EQ(AXGetVoiceState(ring), AX_PB_STATE_RUN);
    const u32 cur = AXGetVoiceCurrentAddr(ring);
    EXPECT_GE(cur, AXGetVoiceLoopAddr(ring));
    EXPECT_LE(cur, AXGetVoiceEndAddr(ring) + 1);
}

TEST_F(AxTest, Pcm16VoicesReadBigEndianSamplesBySampleAddress)
{
    const u8 data[8] = {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x07, 0x80, 0x00};
    const u32 p = AXHostMapSampleMemory(data, sizeof(data));
    mapped.push_back(p);
    AXVPB* v = AXAcquireVoice(30, nullptr, 0);
    // PCM16 addresses count 16-bit samples, so byte address p becomes p / 2. The 8 bytes are
    // samples p/2 through p/2 + 3, and the end is inclusive.
    const u32 start = p / 2, end = p / 2 + 3;
    AXPBADDR addr{0, AX_PB_FORMAT_PCM16, 0, 0, u16(end >> 16), u16(end), u16(start >> 16), u16(start)};
    AXSetVoiceAddr(v, &addr);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    std::vector<s16> out;
    HostAudioRender(1, out);
    // The four samples are read as big-endian pairs of bytes. The fifth output is zero because the
    // voice stops after its end address.
    const s16 expected[] = {0x1234, -2, 7, -32768, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[2 * i], expected[i]);
        EXPECT_EQ(out[2 * i + 1], expected[i]);      // a new voice mixes at unit gain on both sides
    }
    EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);
}

TEST_F(AxTest, VoicesAreNeverStolenAndTheFrameCallbackRunsOncePerFrame)
{
    std::vector<AXVPB*> voices;
    // Fills the whole pool with priorities 0 to 31 and no callback, so every voice is taken.
    for (int i = 0; i < AX_MAX_VOICES; ++i) voices.push_back(AXAcquireVoice(i % 32, nullptr, 0));
    for (AXVPB* v : voices) ASSERT_NE(v, nullptr);
    EXPECT_GE(AX_MAX_VOICES, 38 + 2);
    // Even the highest priority gets nothing from a full pool: no running voice is taken from its
    // owner.
    EXPECT_EQ(AXAcquireVoice(AX_PRIORITY_NODROP, nullptr, 0), nullptr);
    AXFreeVoice(voices[5]);
    // The freed slot is the one handed out next, so the same voice block comes back.
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 0), voices[5]);

    // A lambda passed as a plain callback cannot capture, so the counter is static. It is reset
    // here because a static keeps its value between runs.
    static std::atomic<int> calls;
    calls = 0;
    // The host was reset in SetUp, so no earlier callback is returned.
    EXPECT_EQ(AXRegisterCallback([] { ++calls; }), nullptr);
    std::vector<s16> out;
    HostAudioRender(7, out);
    EXPECT_EQ(calls.load(), 7);
    // 7 frames of AX_FRAME_SAMPLES, two channels each.
    EXPECT_EQ(out.size(), size_t(7 * AX_FRAME_SAMPLES * 2));
}

TEST_F(AxTest, MixerLevelsAreTenthsOfADecibelWithConstantPowerPan)
{
    MIXInit();
    MIXInitSpecifyMem(nullptr);                      // a second start changes nothing
    AXVPB* v = AXAcquireVoice(30, nullptr, 0);
    // The voice starts with the aux sends at MIX_LEVEL_SILENT and pan 64. Each case below then
    // sets the input level and pan itself.
    MIXInitChannel(v, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127, 0);
    struct Case { int input; int pan; double left; double right; };
    const Case cases[] = {
        {0, 0, 1.0, 0.0},
        {0, 64, std::sqrt(0.5), std::sqrt(0.5)},
        {0, 127, 0.0, 1.0},
        {-200, 0, 0.1, 0.0},
        {-103, 0, std::pow(10.0, -103.0 / 200.0), 0.0},
        {-904, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // Combines the level and pan into one number that differs for each case.
        SCOPED_TRACE(c.input * 1000 + c.pan);
        MIXSetInput(v, c.input);
        MIXSetPan(v, c.pan);
        EXPECT_EQ(MIXGetInput(v), c.input);
        MIXUpdateSettings();
        AXPBMIX mix;
        AXGetVoiceMix(v, &mix);
        // One unit of tolerance allows for rounding of the gain to the voice's integer volume.
        EXPECT_NEAR(mix.vL, c.left * AX_VOLUME_ONE, 1.0);
        EXPECT_NEAR(mix.vR, c.right * AX_VOLUME_ONE, 1.0);
    }
}

TEST_F(AxTest, RemoteMixesFeedTheSpeakerRingAtSixKilohertz)
{
    // A steady 4000 signal, so the remote's output can be checked at any point once it has
    // settled.
    const AdpcmSound s = EncodeAdpcm(std::vector<int16_t>(14 * 100, 4000));
    AXVPB* v = Play(s);
    AXPBRMTMIX rmt{};
    rmt.vMain1 = AX_VOLUME_ONE;
    AXSetVoiceRmtMix(v, &rmt);
    AXSetVoiceRmtOn(v, 1);
    EXPECT_EQ(AXRmtGetSamplesLeft(), 0);
    std::vector<s16> out;
    HostAudioRender(3, out);
    ASSERT_EQ(AXRmtGetSamplesLeft(), 3 * AX_RMT_FRAME_SAMPLES);
    s16 buf[64] = {};
    // The 64 asked for exceed the 54 queued, so the count queued is returned.
    EXPECT_EQ(AXRmtGetSamples(1, buf, 64), 3 * AX_RMT_FRAME_SAMPLES);
    EXPECT_NEAR(buf[40], 4000, 200);                 // the remote's level of a steady input
    // With more queued than asked, exactly the 4 asked for are returned.
    EXPECT_EQ(AXRmtGetSamples(0, buf, 4), 4);
    EXPECT_EQ(buf[0], 0);                            // remote 0 hears nothing
    EXPECT_EQ(AXRmtGetSamples(4, buf, 4), 0);        // no fifth remote
    EXPECT_EQ(AXRmtAdvancePtr(50), 50);
    // Advancing past what is queued moves only the 4 samples that remain.
    EXPECT_EQ(AXRmtAdvancePtr(50), 4);
    EXPECT_EQ(AXRmtGetSamplesLeft(), 0);
}

TEST_F(AxTest, RenderingToWaveWritesA32KilohertzStereoFile)
{
    const std::string path = (std::filesystem::temp_directory_path() / "pommet_ax_render.wav").string();
    ASSERT_TRUE(HostAudioRenderWav(4, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // Nothing is playing after the reset, so the expected file is four frames of stereo silence at
    // 32 kHz.
    const std::vector<uint8_t> expected = MakeWav(std::vector<int16_t>(4 * AX_FRAME_SAMPLES * 2, 0), AX_SAMPLE_RATE, 2);
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), (const uint8_t*)bytes.data()));
}

// The mixer's state is shared with the device thread: settings change while it mixes.
TEST_F(AxTest, SettingsChangeWhileAnotherThreadMixes)
{
    const AdpcmSound s = EncodeAdpcm(MakeTone(300.0f, 5000.0f, 14 * 50, AX_SAMPLE_RATE));
    AXVPB* v = Play(s, AX_SAMPLE_RATE, true);
    MIXInitChannel(v, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127, 0);
    // MIXUpdateSettings runs as the frame callback, so it copies settings into the voice on the
    // render thread while the main thread keeps changing them.
    AXRegisterCallback(MIXUpdateSettings);
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        std::vector<s16> out;
        for (int i = 0; i < 200; ++i) {
            out.clear();
            HostAudioRender(1, out);
            // Draining the remote ring every frame keeps it from filling while remote output is
            // switched on and off.
            AXRmtAdvancePtr(AXRmtGetSamplesLeft());
        }
        done = true;
    });
    int i = 0;
    while (!done) {
        // The input level cycles from 0 to -29.9 dB and the pan through 0 to 127. The rate moves
        // between 0.5 and 1.4, and the remote output toggles on and off.
        MIXSetInput(v, -(i % 300));
        MIXSetPan(v, i % 128);
        AXSetVoiceSrcRatio(v, 0.5f + f32(i % 10) / 10.0f);
        AXSetVoiceRmtOn(v, u16(i & 1));
        (void)AXGetVoiceCurrentAddr(v);
        ++i;
    }
    mixer.join();
    // The voice loops, so after all 200 frames it must still be running, whatever settings it was
    // given along the way.
    EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_RUN);
}

TEST_F(AxTest, LoudFramesOverTheLargestCoefficientsClampAsTheDataKitDecodes)
{
    // Sums of two full-scale products and a full-scale nibble pass 32 bits: the decoder
    // computes them wider and clamps.
    AdpcmSound s;
    // Every coefficient is set to the largest positive value, so both history products are as
    // large as they can be.
    s.coefs.fill(32767);
    s.samples = 14 * 4;
    // Four frames of eight bytes each: one header byte and seven bytes holding 14 four-bit
    // samples, matching the 14 * 4 above.
    for (int f = 0; f < 4; ++f) s.bytes.insert(s.bytes.end(), {0x0F, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77});
    const std::vector<int16_t> decoded = DecodeAdpcm(s);
    Play(s);
    std::vector<s16> out;
    ASSERT_TRUE(HostAudioRender(1, out));
    const std::vector<s16> left = Left(out);
    // The voice's output must equal the reference decoder's output sample for sample, including
    // clamped values.
    for (size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(left[i], decoded[i]) << "sample " << i;
    EXPECT_EQ(decoded.back(), 32767);
}

TEST_F(AxTest, TheProgramsMixFollowsItsFramesWithOrWithoutAFile)
{
    // 60 frames of the virtual clock are one second: 333 whole audio frames of 96 samples.
    HostConfig().virtualClock = true;
    // 14 * 400 is 5600 samples, and 5600 / 32000 is 0.175 s.
    const AdpcmSound s = EncodeAdpcm(MakeTone(440.0f, 9000.0f, 14 * 400, AX_SAMPLE_RATE));   // 0.175 s
    const std::vector<int16_t> decoded = DecodeAdpcm(s);
    const std::string path = (std::filesystem::temp_directory_path() / "pommet_ax_frames.wav").string();
    auto run = [&](const std::string& file) {
        EXPECT_TRUE(HostAudioStartProgram(HOST_AUDIO_NULL, file));
        AXVPB* v = Play(s);
        std::vector<s16> none;
        // While the program mixes through HostEndFrame, a direct render is refused and produces
        // nothing.
        EXPECT_FALSE(HostAudioRender(1, none));     // the frames mix, nobody else
        for (int frame = 0; frame < 60; ++frame) {
            // Frame 12 is 0.2 s into the second, after the 0.175 s sound has ended.
            if (frame == 12) {
                EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);   // its 0.175 s are over
            }
            HostEndFrame();
        }
        EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);
        // Finishing writes the wave file, if any, before it is read back below.
        HostAudioFinish();
        AXFreeVoice(v);
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // No file: the voice still ends with the frames' time.
    run("");
    const std::vector<char> first = run(path);
    const std::vector<char> second = run(path);
    std::filesystem::remove(path);
    EXPECT_EQ(first, second);                       // the same run, byte for byte
    // 32000 samples a second divided by 96 gives 333 whole frames: the decoded sound on the left
    // and silence elsewhere.
    std::vector<int16_t> samples(333 * AX_FRAME_SAMPLES * 2, 0);
    for (size_t i = 0; i < decoded.size(); ++i) samples[2 * i] = decoded[i];
    const std::vector<uint8_t> expected = MakeWav(samples, AX_SAMPLE_RATE, 2);
    ASSERT_EQ(first.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), (const uint8_t*)first.data()));
    // A folder that does not exist cannot hold the output file, so the program does not start.
    EXPECT_FALSE(HostAudioStartProgram(HOST_AUDIO_NULL, "/nonexistent-folder/x.wav"));
}
