// GxRasterPool.cpp: the rasteriser's threads: RunParallel hands chunks of work to the
// calling thread and as many workers as there are further chunks; the pool starts at the
// first use (at most 4 threads unless set) and stops at exit. Each worker sleeps on its own
// condition, so a job of one or two chunks wakes no thread it does not need. Waits block
// (no spinning): idle threads cost no processor time.
#include "GxRasterInternal.h"
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <time.h>

namespace gx {

struct WorkerSlot {
    std::mutex m;
    std::condition_variable wake;
    bool go = false;
};

static u32 threadCount = 1;
static std::vector<std::thread> workers;
static std::vector<std::unique_ptr<WorkerSlot>> slots;
static std::mutex doneMutex;
static std::condition_variable allDone;
static int busy = 0;
static std::atomic<bool> poolQuit{false};
static std::atomic<int> nextChunk{0};
static int jobChunks = 0;
static void (*jobFn)(int, void*) = nullptr;
static void* jobCtx = nullptr;

static std::vector<double> chunkSec;     // while timing chunks: each chunk's processor time
static bool chunkTiming = false;

static double ThreadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// What one reading of that clock costs (it is a system call): taken out of the times.
static double ClockCost()
{
    static const double cost = [] {
        const double t0 = ThreadCpuSeconds();
        for (int i = 0; i < 63; ++i) ThreadCpuSeconds();
        return (ThreadCpuSeconds() - t0) / 64.0;
    }();
    return cost;
}

// Returns the chunks this thread ran.
static int RunChunks()
{
    const bool timed = chunkTiming;
    int ran = 0;
    for (;; ++ran) {
        const int c = nextChunk.fetch_add(1);
        if (c >= jobChunks) break;
        if (!timed) { jobFn(c, jobCtx); continue; }
        // processor time: a thread the machine sets aside for a while does not count
        const double t0 = ThreadCpuSeconds();
        jobFn(c, jobCtx);
        chunkSec[size_t(c)] = std::max(0.0, ThreadCpuSeconds() - t0 - ClockCost());
    }
    return ran;
}

// The job's work and its length on 1, 2, 4 and 8 threads that each take the next chunk when
// free (as RunChunks hands them out).
static void AddSchedule()
{
    double work = 0;
    for (int c = 0; c < jobChunks; ++c) work += chunkSec[size_t(c)];
    stats.secWork += work;
    for (int k = 0; k < 4; ++k) {
        double freeAt[8] = {};
        const int n = 1 << k;
        for (int c = 0; c < jobChunks; ++c) *std::min_element(freeAt, freeAt + n) += chunkSec[size_t(c)];
        stats.secSpan[k] += *std::max_element(freeAt, freeAt + n);
    }
}

static void WorkerMain(WorkerSlot* slot)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(slot->m);
            slot->wake.wait(lock, [&] { return slot->go; });
            slot->go = false;
        }
        if (poolQuit.load(std::memory_order_acquire)) return;
        RunChunks();
        std::lock_guard<std::mutex> lock(doneMutex);
        if (--busy == 0) allDone.notify_one();
    }
}

static void Wake(WorkerSlot& slot)
{
    {
        std::lock_guard<std::mutex> lock(slot.m);
        slot.go = true;
    }
    slot.wake.notify_one();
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
    const bool timed = chunkTiming;
    const double cpu0 = timed ? ThreadCpuSeconds() : 0, cost = timed ? ClockCost() : 0;
    if (timed && chunkSec.size() < size_t(chunks)) chunkSec.resize(size_t(chunks));
    const int helpers = std::min(int(workers.size()), chunks - 1);
    if (helpers > 0) {
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            busy = helpers;
        }
        for (int i = 0; i < helpers; ++i) Wake(*slots[size_t(i)]);
    }
    const int ran = RunChunks();
    if (helpers > 0) {
        std::unique_lock<std::mutex> lock(doneMutex);
        allDone.wait(lock, [] { return busy == 0; });
    }
    if (timed) {
        // this thread's clock readings are measuring, not the job
        const double clocks = cost * (2.0 * ran + 2.0);
        stats.secJobsCpu += ThreadCpuSeconds() - cpu0 - clocks;
        stats.secProfiling += clocks;
        AddSchedule();
    }
}

static void StopWorkers()
{
    poolQuit.store(true, std::memory_order_release);
    for (auto& s : slots) Wake(*s);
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

void SetChunkTiming(bool on) { chunkTiming = on; }

u32 GetRasterThreads() { if (!threadsSet) StartWorkers(0); return threadCount; }

} // namespace gx
