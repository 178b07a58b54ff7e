#include "Shell/CharacterDescription.h"
#include "Core/ClassManager_Z.h"
#include "Core/Sys_Z.h"
#include <cstring>

CharacterDescription::CharacterDescription()
{
    memset(m_Name, 0, sizeof(m_Name));
    for (f32& p : m_Params) p = 0.0f;
}

void CharacterDescription::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    // A name of all 16 characters has no terminator on disc: the seventeenth byte is ours.
    Sys_Z::ReadBytes(ppData, m_Name, NAME_SIZE);
    m_Name[NAME_SIZE] = 0;
    ClassManager_Z::LoadName(m_ModelName, ppData);
    ClassManager_Z::LoadName(m_AgentClassName, ppData);
    Sys_Z::Read(ppData, m_nValue);
    for (f32& p : m_Params) Sys_Z::Read(ppData, p);
}
