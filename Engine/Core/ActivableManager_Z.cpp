#include "Core/ActivableManager_Z.h"

ActivableManager_Z::ActivableManager_Z() {}
ActivableManager_Z::~ActivableManager_Z() {}

void ActivableManager_Z::BeginPause() { m_bPaused = 1; }
void ActivableManager_Z::EndPause() { m_bPaused = 0; }

void ActivableManager_Z::Update(f32 dt)
{
    auto runs = [this](const Activable_Z* a) { return a->m_bActive && (!m_bPaused || a->m_Group == ACTIVABLE_GROUP_PAUSE); };
    // Members that do not run are passed over by pointer: nothing happens between them. Only
    // the member whose heartbeat runs is held by a counted handle through it.
    Activable_Z* first = m_Head;
    while (first && !runs(first)) first = first->m_Next;
    if (!first) return;
    Activable_ZHdl current(first->GetHandle());
    while (Activable_Z* a = current) {
        a->Heartbeat(dt);
        // The member may have gone meanwhile: its handle then reads as null and the walk ends.
        if (!(Activable_Z*)current) break;
        Activable_Z* next = a->m_Next;
        while (next && !runs(next)) next = next->m_Next;
        if (!next) break;
        current = Activable_ZHdl(next->GetHandle());
    }
}

void ActivableManager_Z::AppendObject(Activable_Z* activable)
{
    if (!activable) return;
    Activable_Z* tail = m_Tail;
    if (!tail) {
        m_Head = activable->GetHandle();
        m_Tail = activable->GetHandle();
        return;
    }
    tail->m_Next = activable->GetHandle();
    activable->m_Previous = tail->GetHandle();
    m_Tail = activable->GetHandle();
}

void ActivableManager_Z::RemoveObject(Activable_Z* activable)
{
    if (!activable) return;
    // The list's links may be its last references: it stays alive until the unlinking ends.
    const Activable_ZHdl keep(activable->GetHandle());
    Activable_Z* previous = activable->m_Previous;
    Activable_Z* next = activable->m_Next;
    const bool isHead = (Activable_Z*)m_Head == activable;
    if (!previous && !next && !isHead) return;   // not listed
    if (isHead) {
        m_Head = activable->m_Next;
        if (next) next->m_Previous = Activable_ZHdl();
        else m_Tail = Activable_ZHdl();
    } else if ((Activable_Z*)m_Tail == activable) {
        m_Tail = activable->m_Previous;
        if (previous) previous->m_Next = Activable_ZHdl();
    } else {
        if (previous) previous->m_Next = activable->m_Next;
        if (next) next->m_Previous = activable->m_Previous;
    }
    activable->m_Previous = Activable_ZHdl();
    activable->m_Next = Activable_ZHdl();
}

void ActivableManager_Z::OrderObject(Activable_Z* activable)
{
    if (!activable) return;
    const Activable_ZHdl keep(activable->GetHandle());
    const ActivableGroup_Z group = activable->m_Group;
    if (group == ACTIVABLE_GROUP_DEFAULT && (Activable_Z*)m_Tail == activable) return;
    RemoveObject(activable);
    Activable_Z* tail = m_Tail;
    if (!tail) {
        m_Head = activable->GetHandle();
        m_Tail = activable->GetHandle();
        return;
    }
    if (tail->m_Group > group) {
        // Before the first member of its group or of a later one: first of its group.
        Activable_Z* at = m_Head;
        while (at && at->m_Group < group) at = at->m_Next;
        Activable_Z* before = at->m_Previous;
        activable->m_Next = at->GetHandle();
        activable->m_Previous = at->m_Previous;
        at->m_Previous = activable->GetHandle();
        if (before) before->m_Next = activable->GetHandle();
        else m_Head = activable->GetHandle();
    } else {
        AppendObject(activable);
    }
}
