// "Interrupts off" and "scheduler off" as host locks: one global lock each, held by at
// most one thread, nesting within that thread.
#include "Os.h"
#include <mutex>
#include <thread>

namespace {
std::mutex           sInterrupts;
// Records per thread whether it holds sInterrupts, which is not recursive: a nested disable on the
// same thread returns 0 instead of locking again.
thread_local bool    sInterruptsHeld = false;
std::recursive_mutex sScheduler;
thread_local s32     sSchedulerCount = 0;
}

extern "C" BOOL OSDisableInterrupts(void)
{
    // All three interrupt calls return 1 when this thread did not hold the lock before and 0 when
    // it did, so restoring a disable's result undoes only the outermost one.
    if (sInterruptsHeld) return 0;
    sInterrupts.lock();
    sInterruptsHeld = true;
    return 1;
}

extern "C" BOOL OSEnableInterrupts(void)
{
    if (!sInterruptsHeld) return 1;
    sInterruptsHeld = false;
    sInterrupts.unlock();
    return 0;
}

extern "C" BOOL OSRestoreInterrupts(BOOL level)
{
    BOOL previous = sInterruptsHeld ? 0 : 1;
    if (level && sInterruptsHeld) {
        sInterruptsHeld = false;
        sInterrupts.unlock();
    } else if (!level && !sInterruptsHeld) {
        sInterrupts.lock();
        sInterruptsHeld = true;
    }
    return previous;
}

extern "C" s32 OSDisableScheduler(void)
{
    sScheduler.lock();
    // Returns the depth before this call; OSEnableScheduler at depth 0 unlocks nothing.
    return sSchedulerCount++;
}

extern "C" s32 OSEnableScheduler(void)
{
    if (sSchedulerCount == 0) return 0;
    s32 previous = sSchedulerCount--;
    sScheduler.unlock();
    return previous;
}

extern "C" void OSYieldThread(void)
{
    std::this_thread::yield();
}
