#include "Core/DynArray_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Host.h"
#include "Os.h"
#include <cstdlib>

// The containers cannot go on without their memory: say so where it will be seen, then stop.
void ContainerAllocFailed(const char* who, unsigned long bytes)
{
    if (gData.m_pConsole) gData.m_pConsole->FatalMessage("%s : out of memory (%lu bytes)", who, bytes);
    OSReport("FATAL: %s: out of memory (%lu bytes)\n", who, bytes);
    HostExit(HOST_EXIT_OUT_OF_MEMORY);
    std::abort();   // only reached when a test hook declines to exit
}
