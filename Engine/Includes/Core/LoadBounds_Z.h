// LoadBounds_Z: the end of the record being loaded, for the readers of Sys_Z. Set by
// the code that hands a record (or any outside buffer) to Load(void**); a read that would
// leave it reads nothing and marks the bounds failed. Scopes nest (the previous bounds
// come back at destruction); a nested object shares its record's bounds. Lives on the
// stack, allocates nothing, main thread only.
#pragma once
#include "Types.h"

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
