// The mixer: 38 ADPCM voices (the game's 32 tracks and the movie's and home menu's) mixed for
// one second of 32 kHz output, against decoding the same voices alone (no conversion, no
// mix); the ratio is the cost of mixing. The real-time factor is one second divided by the
// mixing time (above 1: faster than real time).
#include "Ax.h"
#include "BenchRatio.h"
#include "Host.h"
#include "Mix.h"
#include "SoundWriters.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int NB_VOICES = 38;
constexpr u32 FRAMES_PER_SECOND = AX_SAMPLE_RATE / AX_FRAME_SAMPLES;   // 333 (one second, to 3 ms)

struct Voices {
    Voices()
    {
        HostResetForTests();
        // One second of 22050 Hz tone per voice: the rate converter runs on every voice.
        sound = EncodeAdpcm(MakeTone(440.0f, 3000.0f, 22050, 22050));
        physical = AXHostMapSampleMemory(sound.bytes.data(), u32(sound.bytes.size()));
        for (int i = 0; i < NB_VOICES; ++i) {
            AXVPB* v = AXAcquireVoice(30, nullptr, 0);
            MIXInitChannel(v, 0, -60, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, (i * 127) / NB_VOICES, 127, 0);
            voices.push_back(v);
        }
        AXRegisterCallback(MIXUpdateSettings);
    }
    ~Voices()
    {
        AXHostUnmapSampleMemory(physical);
        HostResetForTests();
    }
    void Start()
    {
        const u32 start = 2 * physical + 2, end = 2 * (physical + u32(sound.bytes.size())) - 1;
        AXPBADDR addr{1, AX_PB_FORMAT_ADPCM, u16(start >> 16), u16(start), u16(end >> 16), u16(end),
                      u16(start >> 16), u16(start)};
        AXPBADPCM adpcm{};
        for (int i = 0; i < 8; ++i) {
            adpcm.a[i][0] = u16(sound.coefs[2 * i]);
            adpcm.a[i][1] = u16(sound.coefs[2 * i + 1]);
        }
        adpcm.pred_scale = sound.bytes[0];
        for (AXVPB* v : voices) {
            AXSetVoiceAddr(v, &addr);
            AXSetVoiceAdpcm(v, &adpcm);
            AXSetVoiceSrcRatio(v, 22050.0f / 32000.0f);
            AXSetVoiceState(v, AX_PB_STATE_RUN);
        }
    }
    AdpcmSound sound;
    u32 physical = 0;
    std::vector<AXVPB*> voices;
};

void BM_Mix38AdpcmVoicesOneSecond(benchmark::State& state)
{
    Voices v;
    std::vector<s16> out;
    out.reserve(FRAMES_PER_SECOND * AX_FRAME_SAMPLES * 2);
    for (auto _ : state) {
        v.Start();
        out.clear();
        HostAudioRender(FRAMES_PER_SECOND, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);   // seconds of sound per second
}
BENCHMARK(BM_Mix38AdpcmVoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_Decode38AdpcmVoicesUnmixed(benchmark::State& state)
{
    Voices v;
    for (auto _ : state) {
        size_t total = 0;
        for (int i = 0; i < NB_VOICES; ++i) total += DecodeAdpcm(v.sound).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Decode38AdpcmVoicesUnmixed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_Mix38AdpcmVoicesOneSecond", "BM_Decode38AdpcmVoicesUnmixed"}});
}
