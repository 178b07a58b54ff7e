// Name_Z: a 32-bit name id, the standard CRC-32 of a text whose ASCII letters a-z are
// folded to upper case (every other byte is used as it is). Class, object, file and
// symbol names are compared as ids; there is no way back from an id to its text.
// The id of the empty string is 0, which also means "no name". Plain value: allocates nothing.
#pragma once
#include "Types.h"

class Name_Z {
public:
                    Name_Z() = default;                 // 0: no name
                    Name_Z(const char* text);           // the id of text (null gives 0)
                    Name_Z(const Name_Z&) = default;
    Name_Z&         operator=(const Name_Z&) = default;

    static Name_Z   FromID(u32 id)                      { Name_Z n; n.m_ID = id; return n; }
    static u32      GetID(const char* text);            // CRC-32 of the folded bytes

    bool            operator==(const Name_Z& n) const   { return m_ID == n.m_ID; }
    bool            operator!=(const Name_Z& n) const   { return m_ID != n.m_ID; }
    bool            IsNull() const                      { return m_ID == 0; }

    u32             m_ID = 0;
};

// Fills the folding table LowToUpr. Start-up calls it before the first id is computed;
// the table is also built at compile time, so ids taken during static set-up agree.
void InitNameZTable();

extern u8 LowToUpr[256];
