// SequenceMixAnim_Z ("SequenceMixAnim", filed under "SequenceAnim"): four independent queues,
// one per channel of the animation player; the manipulator, the agent and the smooth-next
// flag of the base are shared. The base's one-channel queue stays empty.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/SequenceManager_Z.h"

HANDLE_CLASS_Z(SequenceMixAnim_Z)

class SequenceMixAnim_Z : public SequenceManager_Z {
    REGISTRY_CLASS_Z(SequenceMixAnim_Z, SequenceManager_Z)
public:
    static constexpr s32 NB_CHANNELS = 4;

                    SequenceMixAnim_Z();
                    ~SequenceMixAnim_Z() override;
    void            Load(void** ppData) override;
    int             MarkHandles() override;

    u32             Next(long channel) override;
    void            WarnNext(long channel) override;
    void            ManipulatorSetResource(const BaseObject_ZHdl& resource, long channel) override;
    int             SetResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel) override;
    int             AddResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel) override;
    s32             GetNbRsc() override             { return NB_CHANNELS; }
    // The four-channel reset: one channel, or all four for -1.
    virtual void    Reset(long channel, char setNull);

    s32             GetCount(long channel) const    { return ValidChannel(channel) ? m_nCounts[channel] : 0; }
    s32             GetCurrent(long channel) const  { return ValidChannel(channel) ? m_nCurrents[channel] : 0; }

private:
    static bool     ValidChannel(long c)            { return c >= 0 && c < NB_CHANNELS; }
    Queue_Z         ChannelQueue(long c);

    BaseObject_ZHdl m_MixResources[NB_CHANNELS][NB_RESOURCES];
    int             m_MixMessages[NB_CHANNELS][NB_RESOURCES] = {};
    s32             m_nCounts[NB_CHANNELS] = {};
    s32             m_nCurrents[NB_CHANNELS] = {};
    u8              m_bFinisheds[NB_CHANNELS] = {};
    u8              m_bWarneds[NB_CHANNELS] = {};
};
