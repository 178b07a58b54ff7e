#include "Vi.h"
#include "Host.h"
#include <atomic>

namespace {
std::atomic<BOOL> sPendingBlack{0};
std::atomic<BOOL> sBlack{0};
std::atomic<u32>  sRetraces{0};
}

extern "C" void VISetBlack(BOOL black) { sPendingBlack = black ? 1 : 0; }
extern "C" void VIFlush(void) { sBlack = sPendingBlack.load(); }
extern "C" void VIWaitForRetrace(void) { ++sRetraces; }

BOOL HostVIIsBlack() { return sBlack; }
u32 HostVIGetRetraceCount() { return sRetraces; }

void HostVIResetForTests()
{
    sPendingBlack = 0;
    sBlack = 0;
    sRetraces = 0;
}
