// The first-fit heap against the C library's malloc/free on one pattern of sizes: a
// steady state of 1,024 live blocks where each step frees one block and allocates another
// (mostly small objects, some buffers, a few large ones). "heap_over_malloc" is the ratio
// of the heap's time to malloc's on the same steps.
#include "Core/MemoryManager_Z.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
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
    HeapArena() : memory((u8*)std::aligned_alloc(64, kSize)), heap(memory, memory + kSize) {}
    ~HeapArena() { std::free(memory); }
    static constexpr size_t kSize = 64u << 20;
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
void BM_MemoryManager_Z_HeapOverMalloc(benchmark::State& state)
{
    HeapArena arena;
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
BENCHMARK(BM_MemoryManager_Z_HeapOverMalloc)->Unit(benchmark::kMillisecond);

} // namespace
