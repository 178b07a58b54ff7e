// Threads on host threads. One lock and one condition guard every thread record and queue:
// the streaming thread is the only user, so contention does not matter, and one lock makes
// the settle check of the virtual clock (every thread asleep, no wake-up pending) exact.
#include "Os.h"
#include "Dvd.h"
#include "HostDisc.h"
#include "Host.h"
#include <chrono>
#include "../Host/HostInternal.h"
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct HostThread {
    std::thread          thread;
    OSThreadStartFunction func = nullptr;
    void*                param = nullptr;
    bool                 resumed = false;
    bool                 finished = false;
    bool                 cancel = false;
    bool                 sleeping = false;
    bool                 driveWait = false;  // waits in the drive for a command
    const OSThreadQueue* queue = nullptr;    // the queue it sleeps on
    u32                  seen = 0;           // the queue's wake-ups it has answered
    HostThread*          next = nullptr;     // list of live threads
    OSThread*            owner = nullptr;    // the record given to OSCreateThread
};

// Thrown by OSSleepThread in a cancelled thread; caught by the thread's entry only.
struct Cancelled {};

// Never destroyed: a thread may still sleep on them when the program exits, and destroying a
// condition with a waiter blocks the exit for ever.
std::mutex&              sLock = *new std::mutex;
// Under the virtual clock a woken thread runs only while the frame's end lets it (see Os.h).
bool                    sGateOpen = false;
std::condition_variable& sChanged = *new std::condition_variable;
HostThread*             sThreads = nullptr;
thread_local HostThread* sSelf = nullptr;
thread_local OSThread    sHostRecord{};      // OSGetCurrentThread of threads made elsewhere

void Entry(HostThread* t)
{
    sSelf = t;
    try {
        t->func(t->param);
    } catch (const Cancelled&) {
    }
    std::lock_guard<std::mutex> g(sLock);
    t->finished = true;
    sChanged.notify_all();
}

void Unlink(HostThread* t)
{
    for (HostThread** p = &sThreads; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            return;
        }
}

// held: a drive condition holds, so a thread waiting in the drive waits for the frame's end.
bool SettledLocked(bool held)
{
    for (const HostThread* t = sThreads; t; t = t->next) {
        if (!t->resumed || t->finished) continue;
        if (held && t->driveWait) continue;
        if (!t->sleeping || t->queue->wakeups != t->seen) return false;
    }
    return true;
}

} // namespace

extern "C" BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction func, void* param, void* stack, u32 stackSize,
                               s32 priority, u16 attr)
{
    if (!thread || !func || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return 0;
    HostThread* t = new HostThread;
    t->func = func;
    t->param = param;
    t->owner = thread;
    thread->host = t;
    thread->stack = stack;
    thread->stackSize = stackSize;
    thread->priority = priority;
    thread->attr = attr;
    std::lock_guard<std::mutex> g(sLock);
    t->next = sThreads;
    sThreads = t;
    return 1;
}

extern "C" s32 OSResumeThread(OSThread* thread)
{
    if (!thread || !thread->host) return 0;
    HostThread* t = static_cast<HostThread*>(thread->host);
    std::lock_guard<std::mutex> g(sLock);
    if (t->resumed) return 0;
    t->resumed = true;
    t->thread = std::thread(Entry, t);
    return 1;
}

extern "C" void OSCancelThread(OSThread* thread)
{
    if (!thread || !thread->host) return;
    HostThread* t = static_cast<HostThread*>(thread->host);
    if (t == sSelf) throw Cancelled{};
    {
        std::lock_guard<std::mutex> g(sLock);
        t->cancel = true;
        sChanged.notify_all();
    }
    if (t->thread.joinable()) t->thread.join();
    std::lock_guard<std::mutex> g(sLock);
    Unlink(t);
    sChanged.notify_all();
    delete t;
    thread->host = nullptr;
}

extern "C" BOOL OSIsThreadTerminated(const OSThread* thread)
{
    if (!thread || !thread->host) return 1;
    std::lock_guard<std::mutex> g(sLock);
    return static_cast<const HostThread*>(thread->host)->finished;
}

extern "C" void OSInitThreadQueue(OSThreadQueue* queue)
{
    if (!queue) return;
    std::lock_guard<std::mutex> g(sLock);
    queue->wakeups = 0;
}

extern "C" void OSSleepThread(OSThreadQueue* queue)
{
    if (!queue) return;
    std::unique_lock<std::mutex> g(sLock);
    HostThread* t = sSelf;
    if (!t) {
        // A thread of the host's own (the main thread): waits for the next wake-up.
        const u32 seen = queue->wakeups;
        sChanged.wait(g, [&] { return queue->wakeups != seen; });
        return;
    }
    if (t->queue != queue) {
        t->queue = queue;
        t->seen = 0;
    }
    t->sleeping = true;
    sChanged.notify_all();
    sChanged.wait(g, [&] {
        return t->cancel || (queue->wakeups != t->seen && (sGateOpen || !HostConfig().virtualClock));
    });
    t->sleeping = false;
    if (t->cancel) throw Cancelled{};
    t->seen = queue->wakeups;
}

extern "C" void OSWakeupThread(OSThreadQueue* queue)
{
    if (!queue) return;
    std::lock_guard<std::mutex> g(sLock);
    ++queue->wakeups;
    sChanged.notify_all();
}

void HostThreadsSettle()
{
    std::unique_lock<std::mutex> g(sLock);
    if (sSelf) return;
    sGateOpen = true;
    sChanged.notify_all();
    // A thread held by a drive condition would hold the frame, which is what ends it on the
    // virtual clock: while one holds, a thread waiting in the drive is as good as asleep.
    // NOTE: only such a thread: one that is merely slow to be scheduled still ends its pass in
    // this frame, however loaded the machine.
    bool held = false;
    while (!sChanged.wait_for(g, std::chrono::milliseconds(1), [&held] { return SettledLocked(held); })) {
        g.unlock();
        held = HostDiscGetCondition() != DVD_STATE_END;
        g.lock();
    }
    sGateOpen = false;
}

void HostThreadDriveWait(bool waiting)
{
    std::lock_guard<std::mutex> g(sLock);
    if (!sSelf) return;
    sSelf->driveWait = waiting;
    sChanged.notify_all();
}

extern "C" OSThread* OSGetCurrentThread(void)
{
    return sSelf && sSelf->owner ? sSelf->owner : &sHostRecord;
}
