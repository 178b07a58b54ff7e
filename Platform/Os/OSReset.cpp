// Reset, power and menu: the button callbacks, SIGINT/SIGTERM as the power button, and
// every exit of the program through HostExit (or a test hook).
#include "Os.h"
#include "Host.h"
#include "../Host/HostInternal.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
std::atomic<OSResetCallback> sResetCallback{nullptr};
std::atomic<OSPowerCallback> sPowerCallback{nullptr};
// Set by a power press and cleared by whichever DeliverPower finds a callback, so a press made
// before any callback exists is delivered when OSSetPowerCallback installs one.
std::atomic<int>             sPowerPending{0};
std::atomic<int>             sSignals{0};
std::atomic<HostExitHook_Z>  sExitHook{nullptr};
std::atomic<bool>            sQuit{false};
// A copy of argv for OSRestart; empty unless HostSetArgs has run.
std::vector<std::string>     sArgs;

void DeliverPower()
{
    // Whoever takes the pending flag calls the callback, so a press racing with
    // OSSetPowerCallback is delivered exactly once.
    OSPowerCallback cb = sPowerCallback.load();
    if (cb && sPowerPending.exchange(0)) cb();
}

void OnSignal(int sig)
{
    // A second signal while the first is still unanswered ends the program the hard way.
    if (++sSignals > 1) {
        // Restores the default action and raises the signal again, so a second SIGINT or SIGTERM
        // ends the process at once.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    // The first signal sets the quit flag and presses power.
    HostRequestQuit();
}
}

extern "C" OSResetCallback OSSetResetCallback(OSResetCallback callback)
{
    return sResetCallback.exchange(callback);
}

extern "C" OSPowerCallback OSSetPowerCallback(OSPowerCallback callback)
{
    OSPowerCallback old = sPowerCallback.exchange(callback);
    DeliverPower();
    return old;
}

void HostPressPower()
{
    sPowerPending = 1;
    DeliverPower();
}

void HostRequestQuit()
{
    sQuit = true;
    HostPressPower();
}

bool HostQuitRequested()
{
    return sQuit;
}

// Calls the reset callback, if any, on the calling thread; unlike power, a press made with no
// callback is not kept.
void HostPressReset()
{
    OSResetCallback cb = sResetCallback.load();
    if (cb) cb();
}

void HostInstallSignals()
{
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void HostSetArgs(int argc, char** argv)
{
    sArgs.assign(argv, argv + argc);
}

void HostSetExitHook(HostExitHook_Z hook)
{
    sExitHook = hook;
}

void HostExit(int code)
{
    HostAudioFinish();
    // With a hook installed, the hook runs and HostExit returns to its caller instead of exiting.
    if (HostExitHook_Z hook = sExitHook.load()) {
        hook(HOST_EXIT_KIND_EXIT, code);
        return;
    }
    fflush(stdout);
    fflush(stderr);
    std::exit(code);
}

extern "C" void OSShutdownSystem(void) { HostExit(HOST_EXIT_POWER_OFF); }
extern "C" void OSReturnToMenu(void) { HostExit(HOST_EXIT_MENU); }
extern "C" void OSReturnToDataManager(void) { HostExit(HOST_EXIT_DATA_MANAGER); }

extern "C" void OSRestart(u32)
{
    HostAudioFinish();
    if (HostExitHook_Z hook = sExitHook.load()) {
        hook(HOST_EXIT_KIND_RESTART, 0);
        return;
    }
    fflush(stdout);
    fflush(stderr);
    if (!sArgs.empty()) {
        std::vector<char*> argv;
        // Since C++17, std::string::data() gives the writable char* that execv's argument array
        // takes.
        for (std::string& a : sArgs) argv.push_back(a.data());
        argv.push_back(nullptr);
        // On success execv does not return; the running executable starts again with the saved
        // arguments.
        execv("/proc/self/exe", argv.data());
        OSReport("OSRestart: cannot re-execute the program (%s)\n", strerror(errno));
    } else {
        OSReport("OSRestart: no program arguments to re-execute with\n");
    }
    std::exit(1);
}

void HostButtonsResetForTests()
{
    sResetCallback = nullptr;
    sPowerCallback = nullptr;
    sPowerPending = 0;
    sSignals = 0;
    sExitHook = nullptr;
    sQuit = false;
}
