/*
 * Holds a resource's fixed-size name and NB_PARAMS float parameters, read in that order after the
 * base ResourceObject_Z data; unset entries and out-of-range positions give NOT_SET.
 */
#include "Core/EngineParameters.h"
#include "Core/Sys_Z.h"
#include <cstring>

EngineParameters::EngineParameters()
{
    memset(m_Name, 0, NAME_SIZE);
    for (f32& p : m_Params) p = NOT_SET;
}

EngineParameters::~EngineParameters() = default;

void EngineParameters::Load(void** ppData)
{
    ResourceObject_Z::Load(ppData);
    Sys_Z::ReadBytes(ppData, m_Name, NAME_SIZE);
    for (f32& p : m_Params) Sys_Z::Read(ppData, p);
}

bool EngineParameters::IsNamed(const char* name) const
{
    // Comparing at most NAME_SIZE bytes also matches a name that fills the buffer without a
    // terminator.
    return name && strncmp(m_Name, name, NAME_SIZE) == 0;
}

f32 EngineParameters::GetParam(int position) const
{
    return (position >= 0 && position < NB_PARAMS) ? m_Params[position] : NOT_SET;
}
