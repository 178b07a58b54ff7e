/*
 * Ties each object to the global activable manager: Init appends it, SetGroup reorders it and
 * destruction removes it. Activate and Deactivate run their hooks only when the flag actually
 * changes.
 */
#include "Core/Activable_Z.h"
#include "Core/ActivableManager_Z.h"
#include "Core/RVLGlobals.h"

Activable_Z::Activable_Z() = default;

Activable_Z::~Activable_Z()
{
    if (gData.m_pActivableManager) gData.m_pActivableManager->Remove(GetHandle());
}

void Activable_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }

void Activable_Z::Init()
{
    BaseObject_Z::Init();
    if (gData.m_pActivableManager) gData.m_pActivableManager->Append(GetHandle());
}

void Activable_Z::Activate()
{
    if (m_bActive) return;
    m_bActive = 1;
    ActionOnActivate();
}

void Activable_Z::Deactivate()
{
    if (!m_bActive) return;
    m_bActive = 0;
    ActionOnDeactivate();
}

void Activable_Z::SetGroup(ActivableGroup_Z group)
{
    if (group == m_Group) return;
    m_Group = group;
    // The object's place in the manager depends on its group, so a new group means moving it.
    if (gData.m_pActivableManager) gData.m_pActivableManager->Order(GetHandle());
}
