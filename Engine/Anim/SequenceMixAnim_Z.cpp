/*
 * Keeps one queue per channel, NB_CHANNELS of them, so each channel of the animation player runs
 * its own sequence. ChannelQueue builds a Queue_Z over one channel's row of arrays, and the shared
 * queue helpers do the rest. Next, WarnNext and both setters check the channel with ValidChannel
 * first. On a bad channel, Next returns 0 and the setters return -1.
 */
#include "Anim/SequenceMixAnim_Z.h"
#include "Core/Console_Z.h"

SequenceMixAnim_Z::SequenceMixAnim_Z() = default;

SequenceMixAnim_Z::~SequenceMixAnim_Z()
{
    // Every handle up to full capacity is cleared, not just the counted entries.
    for (auto& channel : m_MixResources)
        for (BaseObject_ZHdl& h : channel) h = BaseObject_ZHdl();
}

void SequenceMixAnim_Z::Load(void** ppData) { SequenceManager_Z::Load(ppData); }

int SequenceMixAnim_Z::MarkHandles()
{
    if (!SequenceManager_Z::MarkHandles()) return 0;
    for (s32 c = 0; c < NB_CHANNELS; ++c)
        for (s32 i = 0; i < m_nCounts[c]; ++i)
            if (BaseObject_Z* r = m_MixResources[c][i]) r->MarkHandles();
    return 1;
}

SequenceManager_Z::Queue_Z SequenceMixAnim_Z::ChannelQueue(long c)
{
    return {m_MixResources[c], m_MixMessages[c], m_nCounts[c], m_nCurrents[c], m_bFinisheds[c], m_bWarneds[c]};
}

void SequenceMixAnim_Z::Reset(long channel, char setNull)
{
    // The manipulator restarts once for all channels, even when only one channel is reset.
    RestartManipulator();
    for (s32 c = 0; c < NB_CHANNELS; ++c) {
        // -1 resets every channel and any other value resets only that channel. A channel out of
        // range resets nothing.
        if (channel != -1 && channel != c) continue;
        Queue_Z q = ChannelQueue(c);
        q.m_Current = 0;
        q.m_Finished = 0;
        q.m_Warned = 0;
        for (s32 i = 0; i < q.m_Count; ++i) q.m_pResources[i] = BaseObject_ZHdl();
        // With setNull, the channel's player slot is nulled even when its queue was already empty.
        if (setNull) ManipulatorSetResource(BaseObject_ZHdl(), c);
        q.m_Count = 0;
    }
}

u32 SequenceMixAnim_Z::Next(long channel)
{
    return ValidChannel(channel) ? NextInQueue(ChannelQueue(channel), channel) : 0;
}

void SequenceMixAnim_Z::WarnNext(long channel)
{
    if (ValidChannel(channel)) WarnQueue(ChannelQueue(channel));
}

void SequenceMixAnim_Z::ManipulatorSetResource(const BaseObject_ZHdl& resource, long channel)
{
    SetAnimOnPlayer(resource, channel);
}

int SequenceMixAnim_Z::SetResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel)
{
    if (!ValidChannel(channel)) {
        ConsoleReport("SequenceMixAnim : channel %ld does not exist", channel);
        return -1;
    }
    // Only this channel's queue is emptied. The other channels keep their queues, though the
    // manipulator's running time restarts.
    Reset(channel, 0);
    AddResourceAndMessage(resource, message, channel);
    ManipulatorSetResource(resource, channel);
    // Returns 0 and moves this channel's current position past the entry that was started
    // directly.
    return m_nCurrents[channel]++;
}

int SequenceMixAnim_Z::AddResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel)
{
    if (!ValidChannel(channel)) {
        ConsoleReport("SequenceMixAnim : channel %ld does not exist", channel);
        return -1;
    }
    return AddToQueue(ChannelQueue(channel), resource, message);
}
