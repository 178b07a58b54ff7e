// Os.h: the operating-system calls the engine makes, by the console library's names.
// Ticks, time, report, reset/power/menu, arenas and the interrupt lock.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Report: printf-style text to the host's standard error. Thread-safe.
void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif
