#include "Sc.h"
#include <atomic>

namespace {
std::atomic<u8> gLanguage{SC_LANG_ENGLISH};
}

extern "C" u8 SCGetLanguage(void) { return gLanguage.load(std::memory_order_relaxed); }

extern "C" void SCHostSetLanguage(u8 language) { gLanguage.store(language, std::memory_order_relaxed); }
