// Dvd.h: the disc calls the engine makes, by the console library's names.
// The disc root is a host folder (--data).
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

void DVDInit(void);   // idempotent; readies the drive

#ifdef __cplusplus
}
#endif
