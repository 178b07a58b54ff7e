// SequenceManager_Z: the abstract base of the animation sequences (a per-agent object, not a
// manager singleton). It queues up to 8 resources that one manipulator (an animation player)
// plays one after the other, each with an optional message the agent receives when that
// resource is about to end. It does not run by itself: the player calls WarnNext and Next
// when a channel's resource ends. Queued resources are counted handles, kept until the
// queue is reset. Its subclasses are created by the class registry (main heap).
#pragma once
#include "Core/BaseObject_Z.h"
#include "Agents/ABC_AgentHdl.h"
#include "Core/Manipulator_Z.h"

#include "Anim/SequenceManager_ZHdl.h"

class SequenceManager_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(SequenceManager_Z, BaseObject_Z)
public:
    static constexpr s32 NB_RESOURCES = 8;

                    SequenceManager_Z();
                    ~SequenceManager_Z() override;  // ResetSeqMan(-1, 0), then the handles go
    void            Load(void** ppData) override;
    int             MarkHandles() override;         // the manipulator and the queued resources

    // Stores the manipulator and binds this manager to it (SetSequenceManager).
    void            SetResourceManipulator(const Manipulator_ZHdl& manipulator);
    void            SetAgent(ABC_AgentHdl agent)    { m_Agent = agent; }
    const Manipulator_ZHdl& GetResourceManipulator() const { return m_Manipulator; }

    // Empties the one-channel queue and restarts the manipulator's running time; with
    // setNull, the channel (every channel for -1) is given an empty resource.
    virtual void    ResetSeqMan(long channel, char setNull);
    // 1 when the channel's next queued resource was handed out, 0 when its queue is done.
    virtual u32     Next(long channel);
    // The message of the step now playing, sent once per step.
    virtual void    WarnNext(long channel);
    virtual void    ManipulatorSetResource(const BaseObject_ZHdl& resource, long channel) = 0;
    // Replaces the queue by this resource and starts it; its index (0).
    virtual int     SetResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel);
    // Queues a resource; its index. A ninth is refused with a console message (-1).
    virtual int     AddResourceAndMessage(const BaseObject_ZHdl& resource, int message, long channel);
    virtual s32     GetNbRsc()                      { return 1; }

    // The next animation starts without smoothing (the agent's DoNotSmoothNextAnim).
    void            DoNotSmoothNext()               { m_bSmoothNext = 0; }
    u8              GetSmoothNext() const           { return m_bSmoothNext; }
    s32             GetCount() const                { return m_nCount; }
    s32             GetCurrent() const              { return m_nCurrent; }
    bool            IsFinished() const              { return m_bFinished != 0; }

protected:
    // One queue: the base's own, or one channel of SequenceMixAnim_Z.
    struct Queue_Z {
        BaseObject_ZHdl* m_pResources;
        int*        m_pMessages;
        s32&        m_Count;
        s32&        m_Current;
        u8&         m_Finished;
        u8&         m_Warned;
    };
    Queue_Z         BaseQueue();
    void            ResetQueue(Queue_Z q);
    int             AddToQueue(Queue_Z q, const BaseObject_ZHdl& resource, int message);
    u32             NextInQueue(Queue_Z q, long channel);
    void            WarnQueue(Queue_Z q);
    void            RestartManipulator();
    // PlayAnim_Z::SetAnim on the manipulator with the smooth-next flag, which goes back to 1.
    void            SetAnimOnPlayer(const BaseObject_ZHdl& resource, long channel);

    Manipulator_ZHdl m_Manipulator;
    ABC_AgentHdl    m_Agent;
    BaseObject_ZHdl m_Resources[NB_RESOURCES];
    int             m_Messages[NB_RESOURCES] = {};
    s32             m_nCount = 0;
    s32             m_nCurrent = 0;
    u8              m_bFinished = 0;
    u8              m_bWarned = 0;
    u8              m_bSmoothNext = 1;
};
