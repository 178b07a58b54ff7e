/*
 * Keeps the console settings the game reads as process-wide atomics: language, aspect ratio,
 * progressive and EU RGB60 modes, and sound mode. Each getter has a host setter beside it. Relaxed
 * loads and stores are enough because each value stands alone and no other data is published with
 * it.
 */
#include "Sc.h"
#include <atomic>

namespace {
std::atomic<u8> gLanguage{SC_LANG_ENGLISH};
std::atomic<u8> gAspect{SC_ASPECT_RATIO_4x3};
std::atomic<u8> gProgressive{0};
std::atomic<u8> gEuRgb60{0};
std::atomic<u8> gSoundMode{SC_SOUND_MODE_STEREO};
}

extern "C" u8 SCGetLanguage(void) { return gLanguage.load(std::memory_order_relaxed); }

extern "C" void SCHostSetLanguage(u8 language) { gLanguage.store(language, std::memory_order_relaxed); }

extern "C" u8 SCGetAspectRatio(void) { return gAspect.load(std::memory_order_relaxed); }
extern "C" u8 SCGetProgressiveMode(void) { return gProgressive.load(std::memory_order_relaxed); }
extern "C" u8 SCGetEuRgb60Mode(void) { return gEuRgb60.load(std::memory_order_relaxed); }

extern "C" void SCHostSetAspectRatio(u8 aspect) { gAspect.store(aspect, std::memory_order_relaxed); }
// The setters store what they are given without checking it.
extern "C" void SCHostSetProgressiveMode(u8 on) { gProgressive.store(on, std::memory_order_relaxed); }
extern "C" void SCHostSetEuRgb60Mode(u8 on) { gEuRgb60.store(on, std::memory_order_relaxed); }

extern "C" u8 SCGetSoundMode(void) { return gSoundMode.load(std::memory_order_relaxed); }
extern "C" void SCHostSetSoundMode(u8 mode) { gSoundMode.store(mode, std::memory_order_relaxed); }
