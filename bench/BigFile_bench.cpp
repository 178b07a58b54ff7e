// Parse throughput of the big-file block reader: a generated file of about 64 MB with
// 100,000 small "Txt" records in 64 KB blocks, loaded block by block (objects created and
// their payloads read), then the end-of-load passes; against a plain memcpy of the same
// bytes, the physical limit.
#include "BenchRatio.h"
#include "BigFileWriter.h"
#include "SmallResourceWriters.h"
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Support/TestEngine.h"
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u32 BLOCK_SIZE = 0x10000;
constexpr int RECORDS = 100000;

struct File {
    std::vector<uint8_t> bytes;
    s32 blocks = 0;
    File()
    {
        BigFileWriter bf(BLOCK_SIZE);
        std::string text(620, 'x');
        for (int i = 0; i < RECORDS; ++i) {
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
};

const File& TheFile()
{
    static File f;
    return f;
}

void SetUpEngine()
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    StartQuietEngine();
}

void BM_BigFile_LoadBlocks(benchmark::State& state)
{
    SetUpEngine();
    const File& file = TheFile();
    ClassManager_Z& cm = *gData.m_pClassManager;
    // The stream parses from its own block buffers, as here.
    std::vector<uint8_t> work(file.bytes.begin() + BigFile_Z::SECTOR_SIZE, file.bytes.end());
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(work.data(), file.bytes.data() + BigFile_Z::SECTOR_SIZE, file.BlockBytes());
        state.ResumeTiming();
        cm.BeginLoadBigFile("BENCH.DBR");
        for (s32 i = 0; i < file.blocks; ++i)
            if (!cm.LoadBlock(work.data() + (size_t)i * BLOCK_SIZE, BLOCK_SIZE)) state.SkipWithError("a block failed");
        cm.EndLoadBigFile();
        state.PauseTiming();
        if (cm.GetLoadedList().GetSize() != RECORDS) state.SkipWithError("records missing");
        cm.CloseBigFile();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.BlockBytes());
    state.counters["records"] = RECORDS;
}

void BM_Memcpy_SameBytes(benchmark::State& state)
{
    const File& file = TheFile();
    std::vector<uint8_t> dest(file.BlockBytes());
    for (auto _ : state) {
        memcpy(dest.data(), file.bytes.data() + BigFile_Z::SECTOR_SIZE, file.BlockBytes());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.BlockBytes());
}

} // namespace

BENCHMARK(BM_BigFile_LoadBlocks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Memcpy_SameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_BigFile_LoadBlocks", "BM_Memcpy_SameBytes"}});
}
