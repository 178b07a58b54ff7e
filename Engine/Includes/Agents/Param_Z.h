// Param_Z: one word of a note-track message line as text (the message name or one of its
// arguments), as the runtime's NoteTrackInterpMessage hook receives them.
#pragma once
#include "Types.h"
#include <cstring>

class Param_Z {
public:
    static constexpr int SIZE = 64;                 // words of at most 63 characters

                    Param_Z()                       { m_Text[0] = 0; }
    explicit        Param_Z(const char* text)       { Set(text); }
    // Cut to SIZE - 1 characters.
    void            Set(const char* text)
    {
        const size_t n = text ? strnlen(text, SIZE - 1) : 0;
        if (n) memcpy(m_Text, text, n);
        m_Text[n] = 0;
    }
    const char*     GetText() const                 { return m_Text; }

private:
    char            m_Text[SIZE];
};
