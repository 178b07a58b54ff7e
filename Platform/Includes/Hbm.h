// Hbm.h: the home-button menu library calls the engine makes, by the library's names.
// Least form: only the black-out that a reset during the open menu asks for.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

void HBMStartBlackOut(void);    // the menu fades to black and closes; recorded

#ifdef __cplusplus
}
#endif
