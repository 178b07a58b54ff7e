// One movie frame decoded and copied into a frame buffer of the full 640 x 480 size, as the
// movie player's loop does each frame, against the 1/60 s a frame may take; the ratio is the
// part of a display frame it uses (below 1: it keeps up at 60 frames a second).
#include "Host.h"
#include "HostDisc.h"
#include "Movie.h"
#include "MovieWriter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr u32 kWidth = 640, kHeight = 480, kFrames = 120;

// Writes a 640 x 480 movie of 120 frames into a temp directory named after the process id, so that
// runs in parallel do not share files. It then makes that directory the host disc root and opens
// the movie from it.
struct Fixture {
    Fixture()
    {
        HostResetForTests();
        HostConfig().virtualClock = true;
        root = std::filesystem::temp_directory_path() / ("pommet_movie_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "Movies");
        MovieSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = kFrames;
        std::string error;
        // A failed write is only printed; if the open below then fails, the benchmark's null check
        // skips the run.
        if (!WriteMovie((root / "Movies" / "Full.bik").string(), spec, error)) std::fprintf(stderr, "%s\n", error.c_str());
        HostDiscSetRoot(root.c_str());
        movie = BinkOpen("/Movies/Full.bik", 0);
        // YUY2 takes two bytes a pixel: 640 x 480 x 2 = 614400 bytes.
        buffer.assign(size_t(kWidth) * kHeight * 2, 0);
    }
    ~Fixture()
    {
        // The movie is closed before its directory is removed.
        BinkClose(movie);
        HostResetForTests();
        std::error_code ec;
        // The error_code overload stops a failed delete from throwing out of the destructor.
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    HBINK movie = nullptr;
    std::vector<u8> buffer;
};

void BM_MovieFrameDecodeAndCopy640x480(benchmark::State& state)
{
    Fixture f;
    if (!f.movie) {
        state.SkipWithError("no movie");
        return;
    }
    for (auto _ : state) {
        // After the last frame the movie goes back to frame 1 with timing paused, so the seek is
        // not counted in any frame.
        if (f.movie->FrameNum == f.movie->Frames) {
            state.PauseTiming();
            BinkGoto(f.movie, 1, 1);
            state.ResumeTiming();
        }
        BinkDoFrame(f.movie);
        // The pitch is 640 x 2 = 1280 bytes, one full buffer row.
        BinkCopyToBuffer(f.movie, f.buffer.data(), s32(kWidth * 2), kHeight, 0, 0, BINKSURFACEYUY2 | BINKCOPYALL);
        BinkNextFrame(f.movie);
        benchmark::DoNotOptimize(f.buffer.data());
    }
}
BENCHMARK(BM_MovieFrameDecodeAndCopy640x480)->Unit(benchmark::kMicrosecond)->Repetitions(1);

class FrameReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the real time of the last iteration run that did not fail. The time is in the
    // benchmark's microsecond unit, so it is multiplied by 1e-6 to get seconds.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) seconds = r.GetAdjustedRealTime() * 1e-6;
    }
    // Stays -1 when no run succeeded, and main then prints no ratio.
    double seconds = -1.0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.seconds >= 0.0)
        std::printf("ratio %-28s / %-32s = %.3f\n", "movie frame 640x480", "one display frame (1/60 s)", reporter.seconds * 60.0);
    benchmark::Shutdown();
    return 0;
}
