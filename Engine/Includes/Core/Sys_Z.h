// Sys_Z: the load cursor. Every Load(void** ppData) reads its record's payload field by
// field from *ppData and leaves the cursor after what it read. Payloads are big-endian
// and unaligned: the typed readers below swap bytes for the host; MemCpyFrom and
// ReadBytes copy raw bytes (texts). Nothing here allocates.
//
// Bounds: the code that hands a record to Load sets a LoadBounds_Z over it. A read that
// would pass the end of the record reads nothing: the field is zeroed, the cursor stops
// at the end, the bounds are marked failed and the console says so once. Without
// bounds (trusted memory made by the program itself) reads are not checked.
#pragma once
#include "Types.h"

class Name_Z;

class Sys_Z {
public:
    // Copies size bytes from source to dest; returns source + size.
    static void*    MemCpyFrom(void* dest, void* source, unsigned long size);

    static void     Read(void** ppData, u8& v);
    static void     Read(void** ppData, s8& v);
    static void     Read(void** ppData, char& v);
    static void     Read(void** ppData, u16& v);
    static void     Read(void** ppData, s16& v);
    static void     Read(void** ppData, u32& v);
    static void     Read(void** ppData, s32& v);
    static void     Read(void** ppData, f32& v);
    static void     Read(void** ppData, Name_Z& v);
    static void     ReadBytes(void** ppData, void* dest, unsigned long size);   // raw bytes
    static void     Skip(void** ppData, unsigned long size);

    // Bytes left before the end of the record being loaded; a very large number without bounds.
    static unsigned long Remaining(const void* cursor);
};

// The end of the record being loaded, for the readers above. Scopes nest (the previous
// bounds come back at destruction); a nested object shares its record's bounds.
class LoadBounds_Z {
public:
                    LoadBounds_Z(const void* begin, unsigned long size);
                    ~LoadBounds_Z();
                    LoadBounds_Z(const LoadBounds_Z&) = delete;
    LoadBounds_Z&   operator=(const LoadBounds_Z&) = delete;

    bool            IsFailed() const        { return m_Failed; }
    void            SetFailed(const char* why);     // a reader found the record malformed (console message once)
    const u8*       GetBegin() const        { return m_pBegin; }
    const u8*       GetEnd() const          { return m_pEnd; }

    static LoadBounds_Z* GetCurrent()       { return s_pCurrent; }

private:
    const u8*       m_pBegin;
    const u8*       m_pEnd;
    bool            m_Failed = false;
    LoadBounds_Z*   m_pPrevious;
    static LoadBounds_Z* s_pCurrent;
};
