// Alarms on one host thread. The thread lives while an alarm is set; every handler runs
// holding the interrupt lock. Lock order: the interrupt lock, then the alarm table's mutex,
// which is never held while a handler runs, so handlers may set and cancel alarms.
#include "Os.h"
#include "Host.h"
#include "../Host/HostInternal.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// In TakeDue a periodic alarm more than this many periods late is pulled forward: with period 10,
// fire 500 and now 1000, fire becomes 850 and then 860, so it fires 16 times in all, counting the
// firing that moves it.
constexpr int kMaxCatchUp = 16;     // periods a late periodic alarm makes up at most
// Caps handler calls in one RunDue; alarms still due are left for a later pass, which the thread
// makes a millisecond later.
constexpr int kMaxFiresPerRun = 64; // one pass never loops for ever on a tiny period

std::mutex               sMutex;
std::condition_variable  sWake;
std::vector<OSAlarm*>    sArmed;
std::thread              sThread;
// Set by EnsureThread before it starts Loop, and cleared by Loop or StopThread, so racing Arm
// calls start only one thread.
bool                     sRunning = false;
bool                     sStop = false;
// When false, EnsureThread starts nothing and alarms fire only through HostAlarmsRunDue.
bool                     sThreadMode = true;

// Caller holds sMutex; for an alarm not in sArmed this only clears its flag.
void Disarm(OSAlarm* alarm)
{
    alarm->armed = 0;
    sArmed.erase(std::remove(sArmed.begin(), sArmed.end(), alarm), sArmed.end());
}

// Under sMutex: the armed alarm due first at now, or null.
OSAlarm* TakeDue(OSTime now, OSAlarmHandler& handler)
{
    // Of all due alarms the earliest fire time wins; on equal times the first in sArmed wins.
    OSAlarm* due = nullptr;
    for (OSAlarm* a : sArmed)
        if (a->fire <= now && (!due || a->fire < due->fire)) due = a;
    if (!due) return nullptr;
    handler = due->handler;
    if (due->period > 0) {
        if (now - due->fire > due->period * kMaxCatchUp) due->fire = now - due->period * (kMaxCatchUp - 1);
        due->fire += due->period;
    } else {
        // A one-shot alarm is disarmed before its handler runs, so the handler may set it again.
        Disarm(due);
    }
    return due;
}

bool AnyDue(OSTime now)
{
    for (OSAlarm* a : sArmed)
        if (a->fire <= now) return true;
    return false;
}

void RunDue()
{
    {
        std::lock_guard<std::mutex> lock(sMutex);
        // This check takes sMutex alone, so an idle pass never takes the interrupt lock; that lock
        // is taken only while sMutex is free, keeping the lock order.
        if (!AnyDue(OSGetTime())) return;
    }
    const BOOL level = OSDisableInterrupts();
    for (int n = 0; n < kMaxFiresPerRun; ++n) {
        OSAlarmHandler handler = nullptr;
        OSAlarm* due;
        {
            std::lock_guard<std::mutex> lock(sMutex);
            // Each pass reads the clock again and frees sMutex before the handler, so alarms a
            // handler sets or cancels are seen by the next pass.
            due = TakeDue(OSGetTime(), handler);
        }
        if (!due) break;
        if (handler) handler(due);
    }
    OSRestoreInterrupts(level);
}

void Loop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(sMutex);
            // The thread ends once no alarm is armed; the next Arm starts a new one.
            if (sStop || sArmed.empty()) {
                sRunning = false;
                return;
            }
            // Waits up to a millisecond, the polling step; only sStop ends the wait early.
            sWake.wait_for(lock, std::chrono::milliseconds(1), [] { return sStop; });
            if (sStop) {
                sRunning = false;
                return;
            }
        }
        RunDue();
    }
}

void EnsureThread()
{
    std::thread old;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        if (!sThreadMode || sRunning || sArmed.empty()) return;
        sRunning = true;
        sStop = false;
        // The previous thread cleared sRunning on its way out of Loop; it is joined outside
        // sMutex, which its last steps need.
        old = std::move(sThread);
    }
    if (old.joinable()) old.join();
    std::thread fresh(Loop);
    std::lock_guard<std::mutex> lock(sMutex);
    sThread = std::move(fresh);
}

void StopThread()
{
    std::thread old;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        sStop = true;
        old = std::move(sThread);
    }
    sWake.notify_all();
    if (old.joinable()) old.join();
    std::lock_guard<std::mutex> lock(sMutex);
    sStop = false;
    sRunning = false;
}

// Its static destructor stops and joins the alarm thread at exit, since destroying a joinable
// std::thread ends the program.
struct ThreadJoiner {
    ~ThreadJoiner() { StopThread(); }
} sJoiner;

void Arm(OSAlarm* alarm, OSTime fire, OSTime period, OSAlarmHandler handler)
{
    {
        std::lock_guard<std::mutex> lock(sMutex);
        Disarm(alarm);
        alarm->handler = handler;
        alarm->fire = fire;
        alarm->period = period;
        alarm->armed = 1;
        sArmed.push_back(alarm);
    }
    EnsureThread();
}

} // namespace

extern "C" void OSCreateAlarm(OSAlarm* alarm)
{
    std::lock_guard<std::mutex> lock(sMutex);
    Disarm(alarm);
    *alarm = OSAlarm{};
}

extern "C" void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler)
{
    Arm(alarm, OSGetTime() + tick, 0, handler);
}

// The first firing is one period after start; a period of 0 or less becomes 1.
extern "C" void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler)
{
    // NOTE: a period below one tick would fire without end; it becomes one tick.
    Arm(alarm, start + period, period > 0 ? period : 1, handler);
}

extern "C" void OSCancelAlarm(OSAlarm* alarm)
{
    std::lock_guard<std::mutex> lock(sMutex);
    Disarm(alarm);
}

extern "C" void OSSetAlarmUserData(OSAlarm* alarm, void* data)
{
    std::lock_guard<std::mutex> lock(sMutex);
    alarm->userData = data;
}

extern "C" void* OSGetAlarmUserData(const OSAlarm* alarm)
{
    std::lock_guard<std::mutex> lock(sMutex);
    return alarm->userData;
}

bool HostAlarmIsSet(const OSAlarm* alarm)
{
    std::lock_guard<std::mutex> lock(sMutex);
    return alarm->armed != 0;
}

void HostAlarmsRunDue()
{
    RunDue();
}

void HostAlarmSetThread(bool on)
{
    // Off stops the thread before clearing the mode; on sets the mode first, then starts a thread
    // for alarms already armed.
    if (!on) StopThread();
    {
        std::lock_guard<std::mutex> lock(sMutex);
        sThreadMode = on;
    }
    if (on) EnsureThread();
}

void HostAlarmResetForTests()
{
    StopThread();
    std::lock_guard<std::mutex> lock(sMutex);
    for (OSAlarm* a : sArmed) a->armed = 0;
    sArmed.clear();
    sThreadMode = true;
}
