/*
 * Marks the byte range of a record being loaded. Each object becomes s_pCurrent while it lives and
 * restores the previous one when destroyed, so lifetimes must nest.
 */
#include "Core/LoadBounds_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"

LoadBounds_Z* LoadBounds_Z::s_pCurrent = nullptr;

LoadBounds_Z::LoadBounds_Z(const void* begin, unsigned long size)
    : m_pBegin((const u8*)begin), m_pEnd((const u8*)begin + size), m_pPrevious(s_pCurrent)
{
    s_pCurrent = this;
}

LoadBounds_Z::~LoadBounds_Z() { s_pCurrent = m_pPrevious; }

void LoadBounds_Z::SetFailed(const char* why)
{
    // Only the first failure is reported.
    if (!m_Failed) ConsoleReport("Load : malformed record of %lu bytes: %s", (unsigned long)(m_pEnd - m_pBegin), why);
    m_Failed = true;
}
