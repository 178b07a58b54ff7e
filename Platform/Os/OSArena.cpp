// The two memory arenas: anonymous host mappings of the configured sizes, made at the
// first call. Untouched pages cost nothing, so the defaults can be generous.
#include "Os.h"
#include "Host.h"
#include <mutex>
#include <sys/mman.h>

namespace {
struct Arena { u8* lo = nullptr; u8* hi = nullptr; };
Arena sMem1, sMem2;
std::once_flag sOnce;

Arena Map(u64 size, const char* name)
{
    Arena a;
    size &= ~(u64)31;
    if (size == 0) return a;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        OSReport("OS: cannot map the %s arena of %llu bytes\n", name, (unsigned long long)size);
        return a;
    }
    a.lo = (u8*)p;
    a.hi = a.lo + size;
    return a;
}

void MapAll()
{
    std::call_once(sOnce, [] {
        sMem1 = Map(HostConfig().mem1Size, "MEM1");
        sMem2 = Map(HostConfig().mem2Size, "MEM2");
    });
}
}

extern "C" void* OSGetMEM1ArenaLo(void) { MapAll(); return sMem1.lo; }
extern "C" void* OSGetMEM1ArenaHi(void) { MapAll(); return sMem1.hi; }
extern "C" void* OSGetMEM2ArenaLo(void) { MapAll(); return sMem2.lo; }
extern "C" void* OSGetMEM2ArenaHi(void) { MapAll(); return sMem2.hi; }
