// GxRasterPool.cpp: the rasteriser's threads: RunParallel hands chunks of work to the
// calling thread and as many workers as there are further chunks; the pool starts at the
// first use (at most 4 threads unless set) and stops at exit. Each worker sleeps on its own
// condition, so a job of one or two chunks wakes no thread it does not need. Between jobs
// that follow each other within a flush, and between frames drawn back to back, workers look
// out for the next job a short while before sleeping (waking a sleeping thread costs tens of
// microseconds); otherwise idle threads cost no processor time. The caller likewise looks
// out for the workers' last chunks before it sleeps.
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
    bool sleeping = false;
};

static u32 threadCount = 1;
static std::vector<std::thread> workers;
static std::vector<std::unique_ptr<WorkerSlot>> slots;
static std::mutex doneMutex;
static std::condition_variable allDone;
static std::atomic<int> busy{0};
static std::atomic<u32> jobWord{0};          // job generation << 8 | the workers it needs
static std::atomic<u32> lookOutUs{0};      // how long workers look out after this job (0: not)
static std::atomic<bool> poolQuit{false};
// Each thread owns an even share of the chunks, taken from its front; a thread done with its
// own takes from the back of the others'. The same thread tends to touch the same data
// (screen rows, triangle buffers) frame after frame, so it stays in that processor's cache.
struct alignas(64) ChunkRange { std::atomic<u64> fb{0}; };   // front | back << 32
static ChunkRange ranges[16];
static int rangeCount = 1;

// The first chunk left in r (the last one when back), if any.
static bool Take(ChunkRange& r, bool back, int& c)
{
    u64 v = r.fb.load(std::memory_order_relaxed);
    for (;;) {
        const u32 f = u32(v), b = u32(v >> 32);
        if (f >= b) return false;
        if (r.fb.compare_exchange_weak(v, back ? v - (u64(1) << 32) : v + 1, std::memory_order_acq_rel)) {
            c = int(back ? b - 1 : f);
            return true;
        }
    }
}

static bool NextChunk(int self, int& c)
{
    if (Take(ranges[self], false, c)) return true;
    for (int k = 1; k < rangeCount; ++k)
        if (Take(ranges[(self + k) % rangeCount], true, c)) return true;
    return false;
}
static int jobChunks = 0;
static void (*jobFn)(int, void*) = nullptr;
static void* jobCtx = nullptr;

static std::vector<double> chunkSec;     // while timing chunks: each chunk's processor time
static bool chunkTiming = false;

static double ClockSeconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}
static double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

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
static int RunChunks(int self)
{
    const bool timed = chunkTiming;
    int ran = 0;
    for (;; ++ran) {
        int c;
        if (!NextChunk(self, c)) break;
        if (!timed) { jobFn(c, jobCtx); continue; }
        // processor time: a thread the machine sets aside for a while does not count
        const double t0 = ThreadCpuSeconds();
        jobFn(c, jobCtx);
        chunkSec[size_t(c)] = std::max(0.0, ThreadCpuSeconds() - t0 - ClockCost());
    }
    return ran;
}

// The job's work and its length on 1, 2, 4 and 8 threads that each take the next chunk when
// free.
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

// How long a thread looks out for what it waits on before it sleeps: a worker that finished
// a job with another one coming, or the caller for the workers' last chunks. Longer than the
// serial step between the jobs of one flush, short enough to cost little when the wait is long.
constexpr u32 kLookOutUs = 150;
// After the display copy: when the next frame's first job came within this time last time
// (frames drawn back to back), the workers look out this long for it too.
constexpr u32 kBridgeUs = 400;

static double MonoSeconds() { return ClockSeconds(CLOCK_MONOTONIC); }

// Spins until done() or `us` microseconds have passed; true when done. A worker meanwhile sets
// up primitives already recorded, and looks out longer while there are some.
template <class Done> static bool LookOut(u32 us, Done done, bool worker = false)
{
    double until = MonoSeconds() + 1e-6 * us;
    for (int i = 0; !done(); ++i) {
        if (worker && RunEarlyGeometry()) { until = MonoSeconds() + 1e-6 * us; continue; }
        __builtin_ia32_pause();
        if ((i & 63) == 63 && MonoSeconds() > until) return false;
    }
    return true;
}

static void WorkerMain(WorkerSlot* slot, int index)
{
    u32 seen = 0;
    for (;;) {
        if (const u32 us = lookOutUs.load(std::memory_order_acquire))
            LookOut(us, [&] { return jobWord.load(std::memory_order_acquire) != seen; }, true);
        {
            std::unique_lock<std::mutex> lock(slot->m);
            slot->sleeping = true;
            slot->wake.wait(lock, [&] { return jobWord.load(std::memory_order_acquire) != seen; });
            slot->sleeping = false;
        }
        seen = jobWord.load(std::memory_order_acquire);
        if (poolQuit.load(std::memory_order_acquire)) return;
        if (index >= int(seen & 255)) continue;
        RunChunks(index + 1);
        if (busy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(doneMutex);
            allDone.notify_one();
        }
    }
}

// A new job for the workers: those looking out see the generation change, sleeping ones are woken.
static void PublishJob(int helpers)
{
    busy.store(helpers, std::memory_order_relaxed);
    const u32 gen = (jobWord.load(std::memory_order_relaxed) >> 8) + 1;
    jobWord.store(gen << 8 | u32(helpers), std::memory_order_release);
    for (int i = 0; i < int(slots.size()); ++i) {
        WorkerSlot& slot = *slots[size_t(i)];
        bool asleep;
        {
            std::lock_guard<std::mutex> lock(slot.m);
            asleep = slot.sleeping;
        }
        if (asleep && (i < helpers || poolQuit.load(std::memory_order_relaxed))) slot.wake.notify_one();
    }
}

static bool threadsSet = false;
static void StartWorkers(u32 n);

// Runs fn(0 .. chunks-1) on the calling thread and the workers; returns when all are done.
void RunParallel(int chunks, void (*fn)(int, void*), void* ctx, Next next)
{
    if (!threadsSet) StartWorkers(0);
    jobFn = fn;
    jobCtx = ctx;
    jobChunks = chunks;
    const bool timed = chunkTiming;
    const double cpu0 = timed ? ThreadCpuSeconds() : 0, cost = timed ? ClockCost() : 0;
    if (timed && chunkSec.size() < size_t(chunks)) chunkSec.resize(size_t(chunks));
    const int helpers = std::min(int(workers.size()), chunks - 1);
    rangeCount = helpers + 1;
    for (int p = 0; p < rangeCount; ++p)
        ranges[p].fb.store(u64(u32(s64(chunks) * p / rangeCount)) | u64(u32(s64(chunks) * (p + 1) / rangeCount)) << 32,
                           std::memory_order_relaxed);
    // the time from the end of the last frame to this job, when this one starts a frame
    static double frameEnd = -1, frameGap = 1;
    if (frameEnd >= 0) { frameGap = MonoSeconds() - frameEnd; frameEnd = -1; }
    const bool bridge = next == Next::Frame && frameGap < 1e-6 * kBridgeUs;
    lookOutUs.store(next == Next::Job ? kLookOutUs : bridge ? kBridgeUs : 0, std::memory_order_release);
    if (helpers > 0) PublishJob(helpers);
    const int ran = RunChunks(0);
    // the others' last chunks end soon: being woken for them would cost more than the wait
    if (helpers > 0 && !LookOut(kLookOutUs, [] { return busy.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> lock(doneMutex);
        allDone.wait(lock, [] { return busy.load(std::memory_order_acquire) == 0; });
    }
    if (next == Next::Frame) frameEnd = MonoSeconds();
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
    lookOutUs.store(0, std::memory_order_release);
    PublishJob(0);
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
        workers.emplace_back(WorkerMain, slots.back().get(), int(i - 1));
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
