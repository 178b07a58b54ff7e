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

// Television shape chosen in the system settings.
enum {
    SC_ASPECT_RATIO_4x3  = 0,
    SC_ASPECT_RATIO_16x9 = 1,
};
u8   SCGetAspectRatio(void);          // SC_ASPECT_RATIO_4x3 until the host sets another. Thread-safe.
u8   SCGetProgressiveMode(void);      // 1 when the user chose progressive scan; 0 by default
u8   SCGetEuRgb60Mode(void);          // 1 for 60 Hz in a PAL region; 0 by default

// Sound output chosen in the system settings.
enum {
    SC_SOUND_MODE_MONO     = 0,
    SC_SOUND_MODE_STEREO   = 1,
    SC_SOUND_MODE_SURROUND = 2,
};
u8   SCGetSoundMode(void);            // SC_SOUND_MODE_STEREO until the host sets another. Thread-safe.

// Seams (App, tests): what the getters above report.
void SCHostSetLanguage(u8 language);
void SCHostSetAspectRatio(u8 aspect);
void SCHostSetProgressiveMode(u8 on);
void SCHostSetEuRgb60Mode(u8 on);
void SCHostSetSoundMode(u8 mode);

#ifdef __cplusplus
}
#endif
