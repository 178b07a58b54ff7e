/*
 * Queues resources, each with a message, and feeds them one at a time to a manipulator that is
 * linked back to this manager. The queue helpers work on a Queue_Z built by BaseQueue here, or by
 * a per-channel builder in a subclass, so one body of code serves both cases. Next hands the
 * current entry to ManipulatorSetResource and advances. WarnNext then sends the message of the
 * entry handed out last to the agent, once. SetResourceAndMessage empties the queue and starts the
 * given resource at once.
 */
#include "Anim/SequenceManager_Z.h"
#include "Anim/Animation_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/Console_Z.h"

SequenceManager_Z::SequenceManager_Z() = default;

SequenceManager_Z::~SequenceManager_Z()
{
    // With setNull 0, the queue is emptied and the manipulator restarted, but no null resource is
    // handed out.
    SequenceManager_Z::ResetSeqMan(-1, 0);
    m_Manipulator = Manipulator_ZHdl();
    m_Agent = ABC_AgentHdl();
}

void SequenceManager_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }

int SequenceManager_Z::MarkHandles()
{
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (BaseObject_Z* m = m_Manipulator) m->MarkHandles();
    for (s32 i = 0; i < m_nCount; ++i)
        if (BaseObject_Z* r = m_Resources[i]) r->MarkHandles();
    return 1;
}

void SequenceManager_Z::SetResourceManipulator(const Manipulator_ZHdl& manipulator)
{
    m_Manipulator = manipulator;
    // The manipulator receives this manager's handle, so the link runs both ways.
    if (Manipulator_Z* m = m_Manipulator) m->SetSequenceManager(SequenceManager_ZHdl(GetHandle()));
}

SequenceManager_Z::Queue_Z SequenceManager_Z::BaseQueue()
{
    return {m_Resources, m_Messages, m_nCount, m_nCurrent, m_bFinished, m_bWarned};
}

void SequenceManager_Z::ResetQueue(Queue_Z q)
{
    q.m_Current = 0;
    q.m_Finished = 0;
    q.m_Warned = 0;
    // Each stored handle is cleared before the count drops to 0, so no resource stays referenced
    // after a reset.
    for (s32 i = 0; i < q.m_Count; ++i) q.m_pResources[i] = BaseObject_ZHdl();
    q.m_Count = 0;
}

int SequenceManager_Z::AddToQueue(Queue_Z q, const BaseObject_ZHdl& resource, int message)
{
    // NOTE: the queue never grew: a ninth resource between two resets is refused instead of
    // being written past the queue.
    if (q.m_Count >= NB_RESOURCES) {
        ConsoleReport("SequenceManager : queue full (%d animations), one more refused", (int)NB_RESOURCES);
        return -1;
    }
    q.m_pResources[q.m_Count] = resource;
    q.m_pMessages[q.m_Count] = message;
    // Returns the index the entry was stored at, for example 0 for the first add after a reset.
    // Returns -1 when the queue is full.
    return q.m_Count++;
}

u32 SequenceManager_Z::NextInQueue(Queue_Z q, long channel)
{
    // Running past the last entry sets Finished. From then on every call returns 0 until a reset,
    // even if entries are added in the meantime.
    if (!q.m_Finished && q.m_Current >= q.m_Count) q.m_Finished = 1;
    if (q.m_Finished) return 0;
    const BaseObject_ZHdl resource = q.m_pResources[q.m_Current];   // a copy: the call may reset the queue
    ManipulatorSetResource(resource, channel);
    // A newly handed-out entry re-arms the warning, so WarnQueue can send that entry's message
    // once.
    q.m_Warned = 0;
    ++q.m_Current;
    return 1;
}

void SequenceManager_Z::WarnQueue(Queue_Z q)
{
    // There is nothing to warn before the first Next (Current 0), past the end, or a second time
    // for the same entry.
    if (q.m_Warned || q.m_Current == 0 || q.m_Current > q.m_Count) return;
    // Current already points past the entry handed out last. After two Next calls, for example,
    // this reads entry 1's message.
    const int message = q.m_pMessages[q.m_Current - 1];
    // Message 0 means no message. Without a valid agent nothing is sent and Warned stays 0, so a
    // later call can still send it.
    if (!message || !m_Agent.IsValid()) return;
    SendTo(message, m_Agent, MSG_NO_PARAM);
    q.m_Warned = 1;
}

void SequenceManager_Z::RestartManipulator()
{
    if (Manipulator_Z* m = m_Manipulator) m->SetRunningTime(0.0f);
}

void SequenceManager_Z::SetAnimOnPlayer(const BaseObject_ZHdl& resource, long channel)
{
    // Only a PlayAnim_Z manipulator receives the resource. A resource that is not an Animation_Z
    // is passed as a null handle.
    if (PlayAnim_Z* player = dynamic_cast<PlayAnim_Z*>((Manipulator_Z*)m_Manipulator)) {
        Animation_ZHdl anim;
        if (Animation_Z* a = dynamic_cast<Animation_Z*>((BaseObject_Z*)resource)) anim = a->GetHandle();
        player->SetAnim(anim, channel, m_bSmoothNext != 0);
    }
    // SetAnim gets the smoothing flag as it stood before this call. Smoothing is then on for every
    // later call.
    m_bSmoothNext = 1;
}

void SequenceManager_Z::ResetSeqMan(long channel, char setNull)
{
    ResetQueue(BaseQueue());
    RestartManipulator();
    if (!setNull) return;
    // Channel -1 nulls each channel from 0 to GetNbRsc() - 1. Any other value nulls only that
    // channel.
    if (channel != -1) ManipulatorSetResource(BaseObject_ZHdl(), channel);
    else
        for (s32 i = 0; i < GetNbRsc(); ++i) ManipulatorSetResource(BaseObject_ZHdl(), i);
}

u32 SequenceManager_Z::Next(long channel) { return NextInQueue(BaseQueue(), channel); }

void SequenceManager_Z::WarnNext(long) { WarnQueue(BaseQueue()); }

int SequenceManager_Z::SetResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel)
{
    // Emptying the queue without handing out nulls makes the new resource entry 0.
    ResetSeqMan(0, 0);
    AddResourceAndMessage(resource, message, channel);
    ManipulatorSetResource(resource, channel);
    // Current moves past the entry started directly, so the next Next continues with entry 1 and
    // WarnNext refers to this entry. The return value is 0.
    return m_nCurrent++;
}

// The channel is ignored because there is a single queue.
int SequenceManager_Z::AddResourceAndMessage(const BaseObject_ZHdl& resource, int message, long)
{
    return AddToQueue(BaseQueue(), resource, message);
}
