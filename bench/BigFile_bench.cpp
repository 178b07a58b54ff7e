// Parse throughput of the big-file block reader: generated files of 12,500 to 100,000 small
// "Txt" records (about 640 bytes each) in 64 KB blocks, loaded block by block (objects
// created and their payloads read), then the end-of-load passes; against a plain memcpy of
// the same bytes, the physical limit. Per size: "over_memcpy" (load time / memcpy time,
// both timed alternately in the same iterations) and "ns_per_record". The summary line
// compares the cost per record of the largest file with that of the smallest: a loader
// linear in the record count keeps it near 1.
#include "BigFileWriter.h"
#include "SmallResourceWriters.h"
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TestEngine.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr u32 BLOCK_SIZE = 0x10000;

struct File {
    std::vector<uint8_t> bytes;
    s32 blocks = 0;
    explicit File(int records)
    {
        BigFileWriter bf(BLOCK_SIZE);
        std::string text(620, 'x');
        for (int i = 0; i < records; ++i) {
            PayloadWriter w;
            const std::string name = "Text" + std::to_string(i);
            text.replace(0, name.size(), name);
            WriteTxt(w, name, text);
            bf.Add("Txt", name, w);
        }
        bytes = bf.Bytes();
        blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / BigFile_Z::SECTOR_SIZE), BLOCK_SIZE);
    }
    size_t BlockBytes() const { return (size_t)blocks * BLOCK_SIZE; }
    const uint8_t* Blocks() const { return bytes.data() + BigFile_Z::SECTOR_SIZE; }
};

const File& TheFile(int records)
{
    static std::map<int, std::unique_ptr<File>> files;
    std::unique_ptr<File>& f = files[records];
    if (!f) f = std::make_unique<File>(records);
    return *f;
}

void SetUpEngine()
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    StartQuietEngine();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_BigFile_Load(benchmark::State& state)
{
    SetUpEngine();
    const int records = (int)state.range(0);
    const File& file = TheFile(records);
    ClassManager_Z& cm = *gData.m_pClassManager;
    // The stream parses from its own block buffers, as here.
    std::vector<uint8_t> work(file.BlockBytes()), dest(file.BlockBytes());
    double loadSec = 0, copySec = 0;
    for (auto _ : state) {
        memcpy(work.data(), file.Blocks(), file.BlockBytes());
        auto t0 = std::chrono::steady_clock::now();
        cm.BeginLoadBigFile("BENCH.DBR");
        cm.SetLoadBlockCount(file.blocks);        // as the stream does once it has read the header
        for (s32 i = 0; i < file.blocks; ++i)
            if (!cm.LoadBlock(work.data() + (size_t)i * BLOCK_SIZE, BLOCK_SIZE)) state.SkipWithError("a block failed");
        cm.EndLoadBigFile();
        auto t1 = std::chrono::steady_clock::now();
        memcpy(dest.data(), file.Blocks(), file.BlockBytes());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        loadSec += Seconds(t0, t1);
        copySec += Seconds(t1, t2);
        if (cm.GetLoadedList().GetSize() != records) state.SkipWithError("records missing");
        cm.CloseBigFile();
    }
    const double n = (double)state.iterations();
    state.counters["records"] = records;
    state.counters["load_ms"] = loadSec / n * 1e3;
    state.counters["memcpy_ms"] = copySec / n * 1e3;
    state.counters["over_memcpy"] = copySec > 0 ? loadSec / copySec : 0.0;
    state.counters["ns_per_record"] = loadSec / n / records * 1e9;
}

// The summary: ns per record of each size, and the largest over the smallest.
class PerRecordReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto rec = r.counters.find("records"), ns = r.counters.find("ns_per_record"), over = r.counters.find("over_memcpy");
            if (rec == r.counters.end() || ns == r.counters.end() || over == r.counters.end()) continue;
            m_PerRecord[(int)rec->second.value] = ns->second.value;
            m_OverMemcpy[(int)rec->second.value] = over->second.value;
        }
    }
    std::map<int, double> m_PerRecord, m_OverMemcpy;
};

} // namespace

BENCHMARK(BM_BigFile_Load)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PerRecordReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [records, ns] : reporter.m_PerRecord)
        std::printf("records %6d: %.1f ns per record, load / memcpy = %.3f\n", records, ns, reporter.m_OverMemcpy[records]);
    if (reporter.m_PerRecord.size() >= 2) {
        const auto& small = *reporter.m_PerRecord.begin();
        const auto& large = *reporter.m_PerRecord.rbegin();
        std::printf("ratio per record %d / %d = %.3f\n", large.first, small.first, large.second / small.second);
    }
    benchmark::Shutdown();
    return 0;
}
