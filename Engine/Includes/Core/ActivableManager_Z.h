// ActivableManager_Z: the list of every activable, in update-group order, and its
// per-frame update (gData.m_pActivableManager, created at start-up). The list is linked
// through the activables' own previous and next handles; the manager holds its head and
// tail. Allocates nothing. Main thread only; the list may change during Update.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Activable_Z.h"

class ActivableManager_Z : public HeapObject_Z {
public:
                    ActivableManager_Z();
    virtual         ~ActivableManager_Z();
    // Heartbeat of every active member in list order (only group 8 while paused); each next
    // link is read after the member's Heartbeat.
    void            Update(f32 dt);
    void            Order(const Activable_ZHdl& activable)  { OrderObject(activable); }   // to its group's place
    void            Remove(const Activable_ZHdl& activable) { RemoveObject(activable); }  // unlisted: nothing
    void            Append(const Activable_ZHdl& activable) { AppendObject(activable); }  // at the tail
    void            BeginPause();                          // from now on only update group 8 runs
    void            EndPause();

    Activable_Z*    GetHead() const                 { return m_Head; }
    Activable_Z*    GetTail() const                 { return m_Tail; }

private:
    void            OrderObject(Activable_Z* activable);   // first of its group
    void            RemoveObject(Activable_Z* activable);
    void            AppendObject(Activable_Z* activable);

public:
    Activable_ZHdl  m_Head;
    Activable_ZHdl  m_Tail;
    u8              m_bPaused = 0;
};
