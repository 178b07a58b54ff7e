// String_Z<N>: a fixed-capacity text of N bytes, terminator included; no length stored and
// nothing allocated. Capacities in use: 16, 32, 64, 128, 1024.
// NOTE: it never writes past its capacity: a longer text is cut at N-1 characters and the
// cut is reported on the console (and by the return value where there is one).
#pragma once
#include "Types.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Console line for a text cut to fit a String_Z (nothing when there is no console).
void StringCutMessage(int capacity, const char* text);

// Comparisons that ignore the case of ASCII letters; below, at or above zero like strcmp.
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);   // at most n characters

template <int N>
class String_Z {
    static_assert(N > 0, "String_Z needs room for its terminator");

public:
                String_Z() { m_Str[0] = 0; }
                String_Z(const String_Z& s) { std::memcpy(m_Str, s.m_Str, std::strlen(s.m_Str) + 1); }
    explicit    String_Z(const char* text) { Set(text); }
    String_Z&   operator=(const String_Z& s)
    {
        if (this != &s) std::memmove(m_Str, s.m_Str, std::strlen(s.m_Str) + 1);
        return *this;
    }
    String_Z&   operator=(const char* text) { Set(text); return *this; }

                operator char*()             { return m_Str; }
                operator const char*() const { return m_Str; }
    char&       operator[](long i)           { return m_Str[i]; }   // unchecked
    s32         StrLen() const               { return (s32)std::strlen(m_Str); }
    static constexpr int GetCapacity()       { return N; }

    // Copies text (null: empty); returns false when it had to be cut.
    bool        Set(const char* text)
    {
        if (!text) { m_Str[0] = 0; return true; }
        size_t n = std::strlen(text);
        if (n < (size_t)N) { std::memmove(m_Str, text, n + 1); return true; }
        std::memmove(m_Str, text, N - 1);
        m_Str[N - 1] = 0;
        StringCutMessage(N, m_Str);
        return false;
    }
    // C library formatting into the text; returns the number of characters written, which
    // is less than the full length when the text had to be cut.
    int         Sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(m_Str, N, format, args);
        va_end(args);
        if (n < 0) { m_Str[0] = 0; return 0; }
        if (n >= N) { StringCutMessage(N, m_Str); return N - 1; }
        return n;
    }

private:
    char        m_Str[N];
};
