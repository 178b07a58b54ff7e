// Sound streaming: one refill of the music's WAV ring (0x40000 bytes read from the disc, split
// into its two channels, written to sample memory) against the time the half ring it fills
// plays at 32 kHz (0x10000 stereo samples, about 2.05 s). The ratio is the share of the play
// time the streaming thread spends per refill (far below 1: the ring never runs dry).
#include "Ax.h"
#include "Dvd.h"
#include "Host.h"
#include "HostDisc.h"
#include "Services/SoundStreaming_Z.h"
#include "SoundWriters.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr u32 kRing = SoundStreaming_Z::WAV_RING;
constexpr double kHalfRingSeconds = double(kRing / 2 / 4) / AX_SAMPLE_RATE;
double sRefillSeconds = 0.0;

void BM_WavRefill(benchmark::State& state)
{
    HostResetForTests();
    const fs::path dir = fs::temp_directory_path() / ("pommet_stream_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<int16_t> samples(0x100000 / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 37);
    const std::vector<uint8_t> wav = MakeWav(samples, 32000, 2);
    std::ofstream(dir / "MUSIC.WAV", std::ios::binary).write((const char*)wav.data(), std::streamsize(wav.size()));
    HostDiscSetRoot(dir.c_str());
    DVDInit();
    DVDFileInfo file{};
    if (!DVDOpen("MUSIC.WAV", &file)) {
        state.SkipWithError("cannot open the WAV");
        return;
    }
    u8* read = (u8*)aligned_alloc(32, SoundStreaming_Z::READ_BUFFER_SIZE);
    u8* convert = (u8*)aligned_alloc(32, kRing);
    u8* aux = (u8*)aligned_alloc(32, kRing);
    const u32 physical = AXHostMapSampleMemory(aux, kRing);
    u32 at = 44;
    for (auto _ : state) {
        if (DVDReadPrio(&file, read, s32(kRing / 2), s32(at), 2) != s32(kRing / 2)) state.SkipWithError("read failed");
        SoundStreaming_Z::WavToDsp(read, convert, convert + kRing / 4, kRing / 2);
        AXHostWriteSampleMemory(physical, convert, kRing / 4);
        AXHostWriteSampleMemory(physical + kRing / 2, convert + kRing / 4, kRing / 4);
        at = at == 44 ? 44 + kRing / 2 : 44;
    }
    AXHostUnmapSampleMemory(physical);
    DVDClose(&file);
    free(read);
    free(convert);
    free(aux);
    fs::remove_all(dir);
    HostResetForTests();
}
BENCHMARK(BM_WavRefill)->Unit(benchmark::kMillisecond);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                sRefillSeconds = r.GetAdjustedRealTime() / 1e3;   // reported in milliseconds
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (sRefillSeconds > 0.0)
        std::printf("ratio %-28s / %-32s = %.5f\n", "BM_WavRefill", "half WAV ring played (2.05 s)",
                    sRefillSeconds / kHalfRingSeconds);
    benchmark::Shutdown();
    return 0;
}
