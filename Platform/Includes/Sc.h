// Sc.h: the console's system settings, by the console library's names. On the host they
// are settings of the command line (--language ...), set through the seams below.
#pragma once
#include "Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// System languages (the console's numbering).
enum {
    SC_LANG_JAPANESE  = 0,
    SC_LANG_ENGLISH   = 1,
    SC_LANG_GERMAN    = 2,
    SC_LANG_FRENCH    = 3,
    SC_LANG_SPANISH   = 4,
    SC_LANG_ITALIAN   = 5,
    SC_LANG_DUTCH     = 6,
};

u8   SCGetLanguage(void);             // English until the host sets another. Thread-safe.

// Seam (App, tests): the system language that SCGetLanguage reports.
void SCHostSetLanguage(u8 language);

#ifdef __cplusplus
}
#endif
