/*
 * Case-insensitive string comparison that folds only ASCII A to Z, plus the console note for a cut
 * string.
 */
#include "Core/String_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"

void StringCutMessage(int capacity, const char* text)
{
    ConsoleReport("String_Z : text cut to %d characters: \"%s\"", capacity - 1, text);
}

namespace {
int Fold(char c)
{
    const unsigned char u = (unsigned char)c;
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}
}

// Returns the difference of the first folded bytes that differ, or 0 once both end together or n
// bytes agree.
int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const int d = Fold(a[i]) - Fold(b[i]);
        if (d || !a[i]) return d;
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    return StrNICmp(a, b, (size_t)-1);
}
