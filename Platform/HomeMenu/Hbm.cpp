#include "Hbm.h"
#include "Host.h"
#include <atomic>

namespace {
std::atomic<u32> sBlackOuts{0};
}

extern "C" void HBMStartBlackOut(void) { ++sBlackOuts; }

u32 HostHBMGetBlackOutCount() { return sBlackOuts; }
void HostHBMResetForTests() { sBlackOuts = 0; }
