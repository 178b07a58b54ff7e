/*
 * Keeps a fixed-size name and an array of raw 32-bit words loaded from serialized data, and
 * returns each word as an integer or reinterprets its bits as a float.
 */
#include "Shell/GameParameters.h"
#include "Core/Sys_Z.h"
#include <cstring>

GameParameters::GameParameters()
{
    memset(m_Name, 0, sizeof(m_Name));
    memset(m_Words, 0, sizeof(m_Words));
}

void GameParameters::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    Sys_Z::ReadBytes(ppData, m_Name, NAME_SIZE);
    // Terminates the name after the NAME_SIZE bytes read, so it is always a C string.
    m_Name[NAME_SIZE] = 0;
    for (u32& w : m_Words) Sys_Z::Read(ppData, w);
}

f32 GameParameters::GetFloat(int i) const
{
    const u32 w = GetWord(i);
    f32 f;
    memcpy(&f, &w, sizeof(f));
    return f;
}

s32 GameParameters::GetInt(int i) const { return s32(GetWord(i)); }
