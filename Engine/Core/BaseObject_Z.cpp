// BaseObject_Z: naming, loading and marking (its sends to agents: Agents/ABC_Agent.cpp)
#include "Core/BaseObject_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

BaseObject_Z::BaseObject_Z() = default;

// The own handle's destructor releases it (a dying record's count goes to -1).
BaseObject_Z::~BaseObject_Z() = default;

void BaseObject_Z::Load(void** ppData) { ClassManager_Z::LoadName(m_Name, ppData); }
void BaseObject_Z::EndLoad() {}
void BaseObject_Z::AfterEndLoad() {}
void BaseObject_Z::Init() {}

int BaseObject_Z::MarkHandles()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // An object without a live record of its own is never collected: nothing to mark.
    if (!cm || !cm->IsValidValue(m_Handle.GetValue()) || cm->IsMarked(m_Handle)) return 0;
    cm->MarkHandle(m_Handle, 1);
    return 1;
}

void BaseObject_Z::SetName(const Name_Z& name, char update)
{
    m_Name = name;
    if (update && gData.m_pClassManager) gData.m_pClassManager->SetHandleName(m_Handle, name);
}
