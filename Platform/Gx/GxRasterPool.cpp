// GxRasterPool.cpp: the rasteriser's threads: RunParallel hands chunks of work to the
// calling thread and as many workers as there are further chunks; the pool starts at the
// first use (at most 4 threads unless set) and stops at exit. Each worker sleeps on its own
// semaphore, so a job of one or two chunks wakes no thread it does not need.
#include "GxRasterInternal.h"
#include <algorithm>
#include <memory>
#include <semaphore>
#include <thread>

namespace gx {

struct WorkerSlot {
    std::binary_semaphore go{0};
};

static u32 threadCount = 1;
static std::vector<std::thread> workers;
static std::vector<std::unique_ptr<WorkerSlot>> slots;
static std::binary_semaphore allDone{0};
static std::atomic<int> busy{0};
static std::atomic<bool> poolQuit{false};
static std::atomic<int> nextChunk{0};
static int jobChunks = 0;
static void (*jobFn)(int, void*) = nullptr;
static void* jobCtx = nullptr;

static void RunChunks()
{
    for (;;) {
        const int c = nextChunk.fetch_add(1);
        if (c >= jobChunks) break;
        jobFn(c, jobCtx);
    }
}

static void WorkerMain(WorkerSlot* slot)
{
    for (;;) {
        slot->go.acquire();
        if (poolQuit.load(std::memory_order_acquire)) return;
        RunChunks();
        if (busy.fetch_sub(1, std::memory_order_acq_rel) == 1) allDone.release();
    }
}

static bool threadsSet = false;
static void StartWorkers(u32 n);

// Runs fn(0 .. chunks-1) on the calling thread and the workers; returns when all are done.
void RunParallel(int chunks, void (*fn)(int, void*), void* ctx)
{
    if (!threadsSet) StartWorkers(0);
    jobFn = fn;
    jobCtx = ctx;
    jobChunks = chunks;
    nextChunk = 0;
    const int helpers = std::min(int(workers.size()), chunks - 1);
    if (helpers <= 0) { RunChunks(); return; }
    busy.store(helpers, std::memory_order_release);
    for (int i = 0; i < helpers; ++i) slots[size_t(i)]->go.release();
    RunChunks();
    allDone.acquire();
}

static void StopWorkers()
{
    poolQuit.store(true, std::memory_order_release);
    for (auto& s : slots) s->go.release();
    for (std::thread& t : workers) t.join();
    workers.clear();
    slots.clear();
    poolQuit.store(false, std::memory_order_release);
}

static struct PoolGuard { ~PoolGuard() { StopWorkers(); } } poolGuard;

static void StartWorkers(u32 n)
{
    threadsSet = true;
    if (n == 0) {
        const u32 hw = std::thread::hardware_concurrency();
        n = hw ? std::min<u32>(hw, 4) : 1;
    }
    n = std::min<u32>(n, 16);
    if (n == threadCount && workers.size() == n - 1) return;
    StopWorkers();
    threadCount = n;
    for (u32 i = 1; i < n; ++i) {
        slots.emplace_back(new WorkerSlot);
        workers.emplace_back(WorkerMain, slots.back().get());
    }
}

void SetRasterThreads(u32 n)
{
    FlushRaster();
    StartWorkers(n);
}

u32 GetRasterThreads() { if (!threadsSet) StartWorkers(0); return threadCount; }

} // namespace gx
