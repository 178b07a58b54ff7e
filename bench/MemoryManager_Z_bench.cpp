// The first-fit heap against the C library's malloc/free on one pattern of sizes: a
// steady state of 1,024 live blocks where each step frees one block and allocates another
// (mostly small objects, some buffers, a few large ones). "heap_over_malloc" is the ratio
// of the heap's time to malloc's on the same steps (the indexed heap, and the plain walk of
// the free list for reference). Then the main heap's calls recorded while a big file of
// 50,000 records loads and closes, replayed on the indexed heap and on the plain walk:
// "indexed_over_plain".
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/RVLGlobals.h"
#include "BigFileWriter.h"
#include "SmallResourceWriters.h"
#include "Support/HeapReplay.h"
#include "Support/TestEngine.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLive = 1024;
constexpr int kSteps = 8192;

struct Pattern {
    std::vector<u32> sizes;     // kLive initial blocks, then one per step
    std::vector<u32> victims;   // which live slot each step frees
};

const Pattern& GetPattern()
{
    static Pattern p = [] {
        Pattern q;
        u32 seed = 2024;
        auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
        for (int i = 0; i < kLive + kSteps; ++i) {
            u32 r = next() % 100;
            u32 size = r < 70 ? 16 + next() % 112 : r < 95 ? 128 + next() % 896 : 1024 + next() % 15360;
            q.sizes.push_back(size);
        }
        for (int i = 0; i < kSteps; ++i) q.victims.push_back(next() % kLive);
        return q;
    }();
    return p;
}

struct HeapArena {
    explicit HeapArena(bool indexed = true, size_t size = 64u << 20)
        : memory((u8*)std::aligned_alloc(4096, size)), heap(memory, memory + size, indexed) {}
    ~HeapArena() { std::free(memory); }
    u8* memory;
    MemoryManager_Z heap;
};

template <class AllocFn, class FreeFn>
void RunPattern(AllocFn alloc, FreeFn release)
{
    const Pattern& p = GetPattern();
    void* live[kLive];
    for (int i = 0; i < kLive; ++i) live[i] = alloc(p.sizes[i]);
    for (int s = 0; s < kSteps; ++s) {
        u32 v = p.victims[s];
        release(live[v]);
        live[v] = alloc(p.sizes[kLive + s]);
        benchmark::DoNotOptimize(live[v]);
    }
    for (int i = 0; i < kLive; ++i) release(live[i]);
}

void RunHeap(MemoryManager_Z& heap)
{
    RunPattern([&heap](u32 size) { return heap.Alloc(size, "Anonymous Alloc", __FILE__, __LINE__, MEM_DEFAULT_ALIGN); },
               [&heap](void* p) { heap.Free(p); });
}

void RunMalloc()
{
    RunPattern([](u32 size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

void BM_MemoryManager_Z_FirstFit(benchmark::State& state)
{
    HeapArena arena;
    for (auto _ : state) RunHeap(arena.heap);
    state.SetItemsProcessed(state.iterations() * (kLive + kSteps));
}
BENCHMARK(BM_MemoryManager_Z_FirstFit)->Unit(benchmark::kMicrosecond);

void BM_MemoryManager_Z_Malloc(benchmark::State& state)
{
    for (auto _ : state) RunMalloc();
    state.SetItemsProcessed(state.iterations() * (kLive + kSteps));
}
BENCHMARK(BM_MemoryManager_Z_Malloc)->Unit(benchmark::kMicrosecond);

// Both on the same steps, alternately, so the ratio sees the same machine load.
// Argument 1: the indexed heap; 0: the plain walk.
void BM_MemoryManager_Z_HeapOverMalloc(benchmark::State& state)
{
    HeapArena arena(state.range(0) != 0);
    double heapNs = 0, mallocNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        RunHeap(arena.heap);
        auto t1 = std::chrono::steady_clock::now();
        RunMalloc();
        auto t2 = std::chrono::steady_clock::now();
        heapNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        mallocNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["heap_over_malloc"] = mallocNs > 0 ? heapNs / mallocNs : 0.0;
    state.counters["heap_ns_per_op"] = heapNs / (double)(state.iterations() * (kLive + kSteps) * 2);
    state.counters["malloc_ns_per_op"] = mallocNs / (double)(state.iterations() * (kLive + kSteps) * 2);
}
BENCHMARK(BM_MemoryManager_Z_HeapOverMalloc)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The main heap's calls while a file of Txt records (about 640 bytes each) loads, ends its
// load and closes, recorded once.
const std::vector<HeapOp>& BigFilePattern()
{
    static std::vector<HeapOp> ops = [] {
        constexpr int kRecords = 50000;
        constexpr u32 kBlock = 0x10000;
        StartQuietEngine();
        BigFileWriter bf(kBlock);
        std::string text(620, 'x');
        for (int i = 0; i < kRecords; ++i) {
            PayloadWriter w;
            const std::string name = "Text" + std::to_string(i);
            text.replace(0, name.size(), name);
            WriteTxt(w, name, text);
            bf.Add("Txt", name, w);
        }
        std::vector<uint8_t> bytes = bf.Bytes();
        const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / BigFile_Z::SECTOR_SIZE), kBlock);
        ClassManager_Z& cm = *gData.m_pClassManager;
        HeapRecorder recorder(GetMemManager());
        cm.BeginLoadBigFile("PATTERN.DBR");
        cm.SetLoadBlockCount(blocks);        // as the stream does once it has read the header
        for (s32 i = 0; i < blocks; ++i) cm.LoadBlock(bytes.data() + BigFile_Z::SECTOR_SIZE + (size_t)i * kBlock, kBlock);
        cm.EndLoadBigFile();
        cm.CloseBigFile();
        return recorder.Ops();
    }();
    return ops;
}

void BM_MemoryManager_Z_BigFilePattern(benchmark::State& state)
{
    const std::vector<HeapOp>& ops = BigFilePattern();
    HeapArena indexed(true, 256u << 20), plain(false, 256u << 20);
    // Once untimed: the arenas' pages are touched before the timed replays.
    ReplayHeap(indexed.heap, ops);
    ReplayHeap(plain.heap, ops);
    double indexedNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ReplayHeap(indexed.heap, ops);
        auto t1 = std::chrono::steady_clock::now();
        ReplayHeap(plain.heap, ops);
        auto t2 = std::chrono::steady_clock::now();
        indexedNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ops"] = (double)ops.size();
    state.counters["indexed_over_plain"] = plainNs > 0 ? indexedNs / plainNs : 0.0;
    state.counters["indexed_ns_per_op"] = indexedNs / (double)(state.iterations() * ops.size());
    state.counters["plain_ns_per_op"] = plainNs / (double)(state.iterations() * ops.size());
}
BENCHMARK(BM_MemoryManager_Z_BigFilePattern)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
