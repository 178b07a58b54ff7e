// Os.h: the operating-system calls the engine makes, by the console library's names.
// Ticks, time, report, reset/power/menu, arenas and the interrupt lock.
// Host-side settings and test seams for all of these live in Host.h.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- Time --------------------------------------------------------------------------
// The console's time base runs at a quarter of the 243 MHz bus clock.
#define OS_BUS_CLOCK   243000000u
#define OS_TIMER_CLOCK (OS_BUS_CLOCK / 4)   // 60,750,000 ticks a second

typedef u32 OSTick;
typedef s64 OSTime;

#define OSTicksToMilliseconds(t) ((t) / (OS_TIMER_CLOCK / 1000))
#define OSMillisecondsToTicks(ms) ((ms) * (OS_TIMER_CLOCK / 1000))
#define OSSecondsToTicks(s)       ((s) * OS_TIMER_CLOCK)
#define OSNanosecondsToTicks(ns)  (((ns) * 243) / 4000)

// Low 32 bits of the time base: wraps about every 70.7 s. Cheap; any thread.
// Under the host's virtual clock (Host.h) it moves only at the end of each frame.
OSTick OSGetTick(void);
// The whole 64-bit time base; 0 when the program starts (the virtual clock starts one
// frame in, so the first measured frame step is never 0).
OSTime OSGetTime(void);

// --- Report ------------------------------------------------------------------------
// printf-style text to the host's standard error. Thread-safe.
void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- Reset, power and menu ----------------------------------------------------------
// The callbacks run "in interrupt context": on the host, from a signal handler or from
// the thread that called the host's button seam. They may only store a word.
typedef void (*OSResetCallback)(void);
typedef void (*OSPowerCallback)(void);

OSResetCallback OSSetResetCallback(OSResetCallback callback);   // returns the previous one
// SIGINT and SIGTERM press the power button: they call this callback. A signal that
// arrives before a callback is set is kept and delivered when one is set.
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);   // returns the previous one

// Reboot: re-executes the program with its original arguments. Does not return,
// unless a test hook of Host.h takes the request.
void OSRestart(u32 resetCode);
// Power-off: the program ends with exit code 0 (same note on the test hook).
void OSShutdownSystem(void);
// Back to the console's menu: the program ends with exit code 3 (same note).
void OSReturnToMenu(void);
// To the console's data management screen: the program ends with exit code 4 (same note).
void OSReturnToDataManager(void);

// --- Interrupts and the scheduler ---------------------------------------------------
// One global lock stands for "interrupts off". Disable returns the previous state
// (1 enabled, 0 already off in this thread); nested sections restore in reverse order
// and only the outermost restore releases the lock. Never called from a signal handler.
BOOL OSDisableInterrupts(void);
BOOL OSEnableInterrupts(void);
BOOL OSRestoreInterrupts(BOOL level);

// "Scheduler off": no other thread runs such a section at the same time. Returns the
// nesting count before the call; nests per thread like the interrupt lock.
s32  OSDisableScheduler(void);
s32  OSEnableScheduler(void);
void OSYieldThread(void);

// --- Threads ---------------------------------------------------------------------------
// Host threads in place of the console's: the priority and the stack are recorded, not
// enforced (the host thread has a stack of its own). A thread is created suspended and runs
// from OSResumeThread. A thread queue is what threads sleep on; OSWakeupThread wakes every
// thread sleeping on it.
// NOTE: a wake-up that comes while the queue's thread is not asleep is kept for its next
// sleep instead of being lost, so that a frame's wake-up is never missed and runs repeat.
// Under the virtual clock a woken thread runs at the end of the frame (HostEndFrame), while the
// frame's own work is done, so that its disc reads never race the frame's: the frame ends once
// every resumed thread is asleep again with no wake-up pending (or a drive condition of
// HostDisc.h holds) and the disc has ended the reads they queued; then the sound is mixed.
// OSCancelThread ends the thread at its next sleep (or at once when it sleeps) and waits for
// it; called by the thread itself, the thread ends there. The records belong to the caller
// and must stay alive until the thread is cancelled.
typedef struct OSThreadQueue OSThreadQueue;
typedef struct OSThread OSThread;
typedef void* (*OSThreadStartFunction)(void* arg);
struct OSThreadQueue {
    u32     wakeups;            // wake-ups so far, under the host's thread lock
};
struct OSThread {
    void*   host;               // the host thread; null when none was created
    void*   stack;              // recorded: the top of the caller's stack
    u32     stackSize;
    s32     priority;           // 0 (highest) .. 31
    u16     attr;
};
#define OS_PRIORITY_MIN 0
#define OS_PRIORITY_MAX 31

// FALSE for a priority outside 0..31 or a null function.
BOOL  OSCreateThread(OSThread* thread, OSThreadStartFunction func, void* param, void* stack, u32 stackSize,
                     s32 priority, u16 attr);
s32   OSResumeThread(OSThread* thread);     // the suspend count before: 1 the first time
void  OSCancelThread(OSThread* thread);
void  OSInitThreadQueue(OSThreadQueue* queue);
// Sleeps until the queue is woken (or a wake-up is pending for this thread).
void  OSSleepThread(OSThreadQueue* queue);
void  OSWakeupThread(OSThreadQueue* queue);
BOOL  OSIsThreadTerminated(const OSThread* thread);
// The calling thread's record: the one given to OSCreateThread for a thread made there, else
// one record per host thread (the main thread's among them).
OSThread* OSGetCurrentThread(void);

// --- Alarms ---------------------------------------------------------------------------
// One host alarm thread fires every alarm when the time base (OSGetTime, so the virtual
// clock too) reaches its time; the handler runs on that thread holding the interrupt lock,
// as console alarms run with interrupts off. A periodic alarm late by several periods fires
// once per period missed (at most 16 at a time). The alarm record belongs to the caller and
// must stay alive while it is set; cancelling it from any thread, the handler included, is
// safe. A handler must not wait on the main thread.
typedef struct OSAlarm OSAlarm;
typedef void (*OSAlarmHandler)(OSAlarm* alarm);
struct OSAlarm {
    OSAlarmHandler handler;
    OSTime         fire;        // next firing time
    OSTime         period;      // 0: one shot
    void*          userData;
    u32            armed;       // set while the alarm waits to fire
};

void  OSCreateAlarm(OSAlarm* alarm);                                    // cleared, not set
void  OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);  // once, tick from now
void  OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void  OSCancelAlarm(OSAlarm* alarm);
void  OSSetAlarmUserData(OSAlarm* alarm, void* data);
void* OSGetAlarmUserData(const OSAlarm* alarm);

// --- Memory arenas -------------------------------------------------------------------
// Two host memory ranges in place of the console's memory banks; their sizes are host
// settings (Host.h), fixed at the first call. The ranges are 32-byte aligned, stay
// mapped for the whole run and start zeroed.
void* OSGetMEM1ArenaLo(void);
void* OSGetMEM1ArenaHi(void);
void* OSGetMEM2ArenaLo(void);
void* OSGetMEM2ArenaHi(void);

#ifdef __cplusplus
}
#endif
