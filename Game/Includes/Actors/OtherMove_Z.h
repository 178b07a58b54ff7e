// OtherMove_Z: the mover of the other characters. A character mover with a small state
// machine of its own (the passenger states) deciding what the character does when nobody
// moves it: idle with a long idle every five to ten seconds, sit, walk, speak, or hold while
// a cut-scene runs. It also keeps the detective cap of a wearer on the head bone each frame.
// Created by the class registry ("OtherMove", Other_Z::Init), main heap; main thread.
#pragma once
#include "Move/LodMove_Z.h"
#include "Agents/Agent_Z.h"
#include "Core/StaticArray_Z.h"

HANDLE_CLASS_Z(OtherMove_Z)

class OtherMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(OtherMove_Z, LodMove_Z)
public:
    enum EnumPassengerState : s32 {
        STATE_NONE = -1,
        STATE_IDLE = 0,
        STATE_SIT_DOWN = 1,
        STATE_SEATED = 2,
        STATE_WALK = 3,
        STATE_SPEAK = 4,
        STATE_RTC_START = 5,
        STATE_HOLD = 6,
    };
    static constexpr s32 NB_BONE_LINKS = 4;
    static constexpr s32 HEAD_LINK = 3;
    // Without durations to round on, the next long idle comes after 5 to 10 s.
    static constexpr f32 LONG_TIME_MIN = 5.0f;
    static constexpr f32 LONG_TIME_SPREAD = 5.0f;

    struct BoneLink {
        Node_ZHdl   m_Bone;
        f32         m_fValue = 0.0f;
        Quat        m_Rot{1.0f, 0.0f, 0.0f, 0.0f};
    };

                    OtherMove_Z();
                    ~OtherMove_Z() override;
    void            Init() override;
    int             MarkHandles() override;
    void            Reset() override;              // keeps the state and the hold time
    void            Update(f32 dt) override;       // the passenger states
    void            Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& speed, f32 dt, s32 obj) override;
    void            UpdateShadow(World_Z* world, f32 dt, s32 obj) override;
    void            SetNodeObject(Node_ZHdl& node) override;

    // The last state queued before an update wins.
    void            SetNextState(EnumPassengerState s) { m_NextState = s; m_bPending = 1; }
    void            RtcIsRunning(char running);
    void            HideAttachedObject(char hide);
    void            UpdateAttachedObject();
    // The time to the next long idle, rounded down to whole loops of loopAnim.
    void            SetLongTime(long firstAnim, long loopAnim, f32 wanted);

    EnumPassengerState GetPassengerState() const    { return m_State; }
    EnumPassengerState GetNextState() const         { return m_NextState; }
    bool            IsStatePending() const          { return m_bPending != 0; }
    bool            IsRtcRunning() const            { return m_bRtcRunning != 0; }
    f32             GetHoldTime() const             { return m_fHoldTime; }
    f32             GetStateTimer() const           { return m_fStateTimer; }
    u8              IsCapWearer() const             { return m_bCap; }
    Agent_ZHdl&     GetCapAgent()                   { return m_CapAgent; }
    const BoneLink* GetHeadLink() const             { return m_BoneLinks.GetSize() > HEAD_LINK ? &m_BoneLinks[HEAD_LINK] : nullptr; }

protected:
    // Duration over speed of the owner's animation; 0.0 when it has none.
    virtual f32     GetAnimTime(long anim);
    void            PlayAnim(long anim);
    void            QueueAnim(long anim);

    u8              m_bRtcRunning = 0;
    f32             m_fHoldTime = 0.0f;
    f32             m_fStateTimer = 0.0f;
    EnumPassengerState m_State = STATE_IDLE;
    EnumPassengerState m_NextState = STATE_NONE;
    u8              m_bPending = 0;
    u8              m_bCap = 0;
    Agent_ZHdl      m_CapAgent;
    StaticArray_Z<BoneLink, NB_BONE_LINKS> m_BoneLinks;
};
