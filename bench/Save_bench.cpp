// The save: SaveFile of an 8,248-byte record (create in "/tmp", write, close, the fsync of
// the file and of the home directory around the move; the banner already in place), as the
// game saves after progress. Stated as ratios: against one frame of 1/60 s (below 1: the save
// fits in one frame), and against writing the same bytes to a host file without any sync.
#include "BenchRatio.h"
#include "Host.h"
#include "Nand.h"
#include "Services/RVLSaveManager_Z.h"
#include "Support/TempDisc.h"
#include "Support/TestEngine.h"
#include "TplWriter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr long RECORD_SIZE = 8248;

struct SaveSetUp {
    SaveSetUp()
    {
        HostResetForTests();
        disc = std::make_unique<TempDisc>();
        const std::vector<uint8_t> banner = TplBytes({TplSolidRgb5a3(192, 64, 6, 14, 28)});
        const std::vector<uint8_t> icons = TplBytes({TplSolidRgb5a3(48, 48, 30, 22, 4), TplSolidRgb5a3(48, 48, 28, 10, 4)});
        disc->Put("banner.tpl", std::string(banner.begin(), banner.end()));
        disc->Put("icon.tpl", std::string(icons.begin(), icons.end()));
        HostConfig().nand = (disc->Outside() / "flash").string();
        env = std::make_unique<TestEngine<QuietConsole>>();
        save = std::make_unique<RVLSaveManager_Z>();
        save->Init();
        record.assign(RECORD_SIZE, 0x5A);
        save->SaveFile("pommet.sav", record.data(), RECORD_SIZE);   // the banner, once
    }
    ~SaveSetUp()
    {
        save.reset();
        env.reset();
        disc.reset();
        HostResetForTests();
    }
    std::unique_ptr<TempDisc> disc;
    std::unique_ptr<TestEngine<QuietConsole>> env;
    std::unique_ptr<RVLSaveManager_Z> save;
    std::vector<u8> record;
};

void BM_SaveFile8248(benchmark::State& state)
{
    SaveSetUp s;
    for (auto _ : state) {
        s.record[0]++;
        if (s.save->SaveFile("pommet.sav", s.record.data(), RECORD_SIZE) != SAVE_OK) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveFile8248)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostWrite8248NoSync(benchmark::State& state)
{
    SaveSetUp s;
    const std::string path = (s.disc->Outside() / "plain.sav").string();
    for (auto _ : state) {
        s.record[0]++;
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(s.record.data(), 1, RECORD_SIZE, f) != (size_t)RECORD_SIZE) state.SkipWithError("write failed");
        if (f) fclose(f);
    }
}
BENCHMARK(BM_HostWrite8248NoSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: one frame of 1/60 s, as a manual time (nothing sleeps).
void BM_OneFrame60Hz(benchmark::State& state)
{
    for (auto _ : state) state.SetIterationTime(1.0 / 60.0);
}
BENCHMARK(BM_OneFrame60Hz)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_SaveFile8248", "BM_OneFrame60Hz"}, {"BM_SaveFile8248", "BM_HostWrite8248NoSync"}});
}
