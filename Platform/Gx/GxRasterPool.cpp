// GxRasterPool.cpp: the rasteriser's threads: RunParallel hands chunks of work to the
// calling thread and the workers; the pool starts at the first use (at most 4 threads unless
// set) and stops at exit.
#include "GxRasterInternal.h"
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gx {

static u32 threadCount = 1;
static std::vector<std::thread> workers;
static std::mutex poolMutex;
static std::condition_variable poolWake, poolDone;
static u64 jobGen = 0;
static int busy = 0;
static bool poolQuit = false;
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

static void WorkerMain(u64 seen)
{
    std::unique_lock<std::mutex> lock(poolMutex);
    for (;;) {
        poolWake.wait(lock, [&] { return poolQuit || jobGen != seen; });
        if (poolQuit) return;
        seen = jobGen;
        lock.unlock();
        RunChunks();
        lock.lock();
        if (--busy == 0) poolDone.notify_all();
    }
}

// Runs fn(0 .. chunks-1) on the calling thread and the workers; returns when all are done.
static bool threadsSet = false;
static void StartWorkers(u32 n);

void RunParallel(int chunks, void (*fn)(int, void*), void* ctx)
{
    if (!threadsSet) StartWorkers(0);
    jobFn = fn;
    jobCtx = ctx;
    jobChunks = chunks;
    nextChunk = 0;
    if (workers.empty()) { RunChunks(); return; }
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        busy = int(workers.size());
        ++jobGen;
    }
    poolWake.notify_all();
    RunChunks();
    std::unique_lock<std::mutex> lock(poolMutex);
    poolDone.wait(lock, [] { return busy == 0; });
}

static void StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        poolQuit = true;
    }
    poolWake.notify_all();
    for (std::thread& t : workers) t.join();
    workers.clear();
    poolQuit = false;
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
    std::lock_guard<std::mutex> lock(poolMutex);
    for (u32 i = 1; i < n; ++i) workers.emplace_back(WorkerMain, jobGen);
}

void SetRasterThreads(u32 n)
{
    FlushRaster();
    StartWorkers(n);
}

u32 GetRasterThreads() { if (!threadsSet) StartWorkers(0); return threadCount; }

} // namespace gx
