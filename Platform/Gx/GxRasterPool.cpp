// GxRasterPool.cpp: the rasteriser's threads: RunParallel hands chunks of work to the
// calling thread and as many workers as there are further chunks; the pool starts at the
// first use (at most 4 threads unless set) and stops at exit. Each worker has its own
// condition, so a job of one or two chunks wakes no thread it does not need.
// A frame hands out its jobs back to back (a flush's geometry, its tiles, the copy), and
// waking a sleeping thread can take longer than a job: a thread that has finished one looks
// for the next a while before it sleeps, for an eighth of the longest recent job (at most
// kMaxSpin), so light frames spin little. The first primitive after a flush wakes sleeping
// workers into that look-out, so they are awake when the flush comes.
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
    std::atomic<u32> ticket{0};      // bumped for each job this worker is to help with
    std::atomic<u32> prime{0};       // bumped to wake it into the look-out
    std::atomic<bool> sleeping{false};
};

static u32 threadCount = 1;
static std::vector<std::thread> workers;
static std::vector<std::unique_ptr<WorkerSlot>> slots;
static std::mutex doneMutex;
static std::condition_variable allDone;
static std::atomic<int> busy{0};
static std::atomic<bool> callerSleeping{false};
constexpr double kMaxSpin = 250e-6;
static std::atomic<double> spinSec{0};      // how long a free thread looks for the next job
static double longestNow = 0, longestBefore = 0;   // the longest job since the last prime, and before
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

static double Steady()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

static inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until done() holds, looking out first. `woken` is what may wake the thread from its
// sleep: done(), or a prime that sends it back to the look-out. The waker checks `sleeping`
// after making its change, and this thread checks again after raising `sleeping`.
template <class Done, class Woken>
static void SpinThenWait(Done done, Woken woken, std::mutex& m, std::condition_variable& cv, std::atomic<bool>& sleeping)
{
    for (;;) {
        const double limit = spinSec.load(std::memory_order_relaxed);
        if (limit > 0) {
            const double t0 = Steady();
            for (;;) {
                for (int i = 0; i < 64; ++i) {
                    if (done()) return;
                    CpuRelax();
                }
                if (Steady() - t0 > limit) break;
            }
        }
        std::unique_lock<std::mutex> lock(m);
        sleeping.store(true);
        cv.wait(lock, woken);
        sleeping.store(false);
        if (done()) return;
    }
}

static void Signal(std::mutex& m, std::condition_variable& cv, std::atomic<bool>& sleeping)
{
    if (!sleeping.load()) return;
    { std::lock_guard<std::mutex> lock(m); }
    cv.notify_one();
}

static void WorkerMain(WorkerSlot* slot)
{
    u32 seen = 0, primed = 0;
    auto job = [&] { return slot->ticket.load() != seen || poolQuit.load(); };
    auto jobOrPrime = [&] {
        if (job()) return true;
        const u32 p = slot->prime.load();
        if (p == primed) return false;
        primed = p;
        return true;
    };
    for (;;) {
        SpinThenWait(job, jobOrPrime, slot->m, slot->wake, slot->sleeping);
        if (poolQuit.load()) return;
        seen = slot->ticket.load();
        RunChunks();
        if (busy.fetch_sub(1) == 1) Signal(doneMutex, allDone, callerSleeping);
    }
}

static void Wake(WorkerSlot& slot)
{
    slot.ticket.fetch_add(1);
    Signal(slot.m, slot.wake, slot.sleeping);
}

void PrimeRasterThreads()
{
    longestBefore = longestNow;
    longestNow = 0;
    if (spinSec.load(std::memory_order_relaxed) <= 0) return;
    for (auto& s : slots) {
        s->prime.fetch_add(1);
        Signal(s->m, s->wake, s->sleeping);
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
    const bool timed = chunkTiming;
    const double cpu0 = timed ? ThreadCpuSeconds() : 0, cost = timed ? ClockCost() : 0;
    if (timed && chunkSec.size() < size_t(chunks)) chunkSec.resize(size_t(chunks));
    const int helpers = std::min(int(workers.size()), chunks - 1);
    const double start = Steady();
    if (helpers > 0) {
        busy.store(helpers);
        for (int i = 0; i < helpers; ++i) Wake(*slots[size_t(i)]);
    }
    const int ran = RunChunks();
    if (helpers > 0) {
        auto done = [] { return busy.load() == 0; };
        SpinThenWait(done, done, doneMutex, allDone, callerSleeping);
    }
    longestNow = std::max(longestNow, Steady() - start);
    spinSec.store(std::min(kMaxSpin, std::max(longestNow, longestBefore) / 8), std::memory_order_relaxed);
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
    poolQuit.store(true);
    for (auto& s : slots) {
        { std::lock_guard<std::mutex> lock(s->m); }
        s->wake.notify_one();
    }
    for (std::thread& t : workers) t.join();
    workers.clear();
    slots.clear();
    poolQuit.store(false);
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
