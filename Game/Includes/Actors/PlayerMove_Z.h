// PlayerMove_Z: the player character's mover (click-to-walk, states).
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Move/Spline_Z.h"

class CharacterDescription;
class FxBank_Z;
class MissionLogicAgent_Z;

HANDLE_CLASS_Z(PlayerMove_Z)

class PlayerMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(PlayerMove_Z, LodMove_Z)
public:
    // Least form: the state asked is kept; the states themselves come later.
    virtual void    SetPlayerState(long state)      { m_nPlayerState = s32(state); }
    s32             GetPlayerState() const          { return m_nPlayerState; }

    // ---- Pick, path, track and animation sub-states (PlayerMovePick.cpp, PlayerMovePath.cpp,
    // PlayerMoveTrack.cpp, PlayerMoveAnim.cpp). The fields these read and write are declared
    // in this block too; the state machine and the rest of the mover use them in place.
public:
    // Animation sub-state bits.
    enum : u64 { PM_StateWalk = 1, PM_StateWait = 4, PM_StateLongWait = 8, PM_StateRotate = 16 };
    // Walk blend state.
    enum PM_AnimWalkState : s32 { PM_AnimNone = 0, PM_AnimStart = 1, PM_AnimWalk = 2, PM_AnimRun = 4 };
    // Path build state.
    enum : s32 { SS_Init = 0, SS_Coll = 1, SS_Calc = 2, SS_Finish = 3, SS_Over = 4 };
    typedef void (PlayerMove_Z::*FrameMethod)(f32 dt);

    static constexpr u64 WALK_PICK_MASK = (u64(0x8FE4) << 32) | 0x2;
    static constexpr u64 PATH_TEST_MASK = (u64(0x8FE0) << 32) | 0x1800;
    static constexpr u64 GROUND_PROBE_INCLUDE = (u64(0x8760) << 32) | 0x2;
    static constexpr u64 GROUND_PROBE_EXCLUDE = (u64(0x4) << 32) | 0x8;
    static constexpr u64 MOVE_HI_STICK = u64(0x10) << 32;     // stick to ground
    static constexpr u64 MOVE_HI_GROUND_40 = u64(0x40) << 32;
    static constexpr u64 MOVE_HI_GROUND_80 = u64(0x80) << 32;
    static constexpr f32 fRotSpeedMin = 240.0f;
    static constexpr f32 fRotSpeedMax = 720.0f;

    // Pointer pick and destination.
    virtual void    GetInput(f32 dt);
    virtual void    PlayerAction();
    virtual void    PlayerUnAction()                { m_bButtonHeld = 0; }
    void            UpdatePickInfo(u64 includeMask);
    void            UpdateDestination();
    void            DisplayClick();

    // Path building: 1 when the build is complete (a track, or no move).
    char            BuildSpline();
    void            UpdateSplineState();

    // Track following, speed and facing.
    using LodMove_Z::Update;
    void            Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& speed, f32 dt, s32 obj) override;
    void            ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& speed, f32 dt, s32 obj) override;
    void            ComputePosOnTrack(Vec3f& pos, f32 dt);
    void            AddWalkDist(f32 d)              { if (m_bWalking) m_fWalkedDist += d; }
    f32             GetWalkDistRatio() const;
    void            UpdateSpeed(f32 dt)             { if (m_pUpdateSpeed) (this->*m_pUpdateSpeed)(dt); }
    void            OnGroundUpdateSpeed(f32 dt);
    static f32      GetAngleMove(f32 from, f32& to);
    void            SetYaw(f32 dt);
    void            SetCurrentDir(Vec3f dir)        { m_CurrentDir = dir; m_ReferenceDir = dir; }
    // The ground under the node (0.5 above it, 10.0 down); false when nothing is there.
    bool            ProbeGround(Vec3f& point);
    // The facing step toward a point: target direction and turn angle; a point at the dog's
    // own place gives no turn (0, the target direction left as the current one).
    f32             FaceToward(const Vec3f& target);
    // 1 / sqrt(x) by the bit trick and two Newton steps; the normals and lengths use it.
    static f32      FastInvSqrt(f32 x);
    static f32      YawOf(const Vec3f& v);

    // Animation sub-states.
    virtual void    UpdateStates();
    void            CheckEndState();
    void            CheckBeginState();
    void            EndCurrentStates();
    void            BeginWait();
    void            EndWait();
    char            CheckBeginWait();
    char            CheckContinueWait();
    void            BeginLongWait();
    void            EndLongWait();
    void            EndWaitLong()                   { EndLongWait(); }
    char            CheckBeginLongWait();
    char            CheckContinueLongWait();
    void            BeginWalk();
    void            EndWalk();
    char            CheckBeginWalk();
    char            CheckContinueWalk();
    void            BeginRotate();
    void            EndRotate();
    char            CheckBeginRotate();
    char            CheckContinueRotate();
    void            InitWaitAnim();
    void            UpdateStateAnim(f32 dt);
    void            ResetAnimMethods()              { m_pUpdateStateAnim = nullptr; }
    void            ResetUpdateSpeedMethod();
    void            UpdateWalkAnim(f32 dt);
    void            SetTransToAnimState(PM_AnimWalkState state, f32 dt, f32 speed);
    void            RotateUpdateMove(f32 dt);

    // Reads for the state machine, the player agent and tests.
    void            SetCharacterDescription(CharacterDescription* desc) { m_pCharDesc = desc; }
    CharacterDescription* GetCharacterDescription() const { return m_pCharDesc; }
    // A block word of the description; 0 without one.
    f32             GetDescParam(int i) const;
    u8              CanWalk() const                 { return m_bCanWalk; }
    const ColLineResult_Z& GetPickResult() const    { return m_PickResult; }
    u8              IsPickedPlayer() const          { return m_bPickedPlayer; }
    u8              IsPickedInteractive() const     { return m_bPickedInteractive; }
    u8              IsButtonHeld() const            { return m_bButtonHeld; }
    s32             GetDestinationType() const      { return m_nDestinationType; }
    s32             GetSplineState() const          { return m_nSplineState; }
    s32             GetNextPlayerState() const      { return m_nNextPlayerState; }
    f32             GetPathLength() const           { return m_fPathLength; }
    u8              IsPathReady() const             { return m_bPathReady; }
    u8              IsWalking() const               { return m_bWalking; }
    f32             GetWalkedDist() const           { return m_fWalkedDist; }
    f32             GetCurrentSpeed() const         { return m_fCurrentSpeed; }
    const SplinePointArray_Z& GetPathPoints() const { return m_PathPoints; }
    Spline_Z*       GetTrack() const                { return m_Track; }
    const Vec3f&    GetFinalDestination() const     { return m_FinalDestination; }
    const Vec3f&    GetCurrentDir() const           { return m_CurrentDir; }
    const Vec3f&    GetTargetDir() const            { return m_TargetDir; }
    f32             GetTurnAngle() const            { return m_fTurnAngle; }
    f32             GetYaw() const                  { return m_fYaw; }
    u64             GetCurrentSubStates() const     { return m_CurSubStates; }
    u64             GetPreviousSubStates() const    { return m_PrevSubStates; }
    PM_AnimWalkState GetWalkBlendState() const      { return m_WalkBlend; }
    const Vec3f&    GetEffectiveVelocity() const    { return m_EffectiveVelocity; }
    f32             GetEffectiveSpeed() const       { return m_fEffectiveSpeed; }
    f32             GetLongWaitTimer() const        { return m_fLongWaitTimer; }
    s32             GetClickAccount() const         { return m_nClickAccount; }
    u8              IsHoldPosition() const          { return m_bHoldPosition; }

protected:
    // The mission logic agent of the level; null when the level runs none (then no target
    // is asked and no pick is told).
    static MissionLogicAgent_Z* CurrentLogicAgent();
    // What the mover tells and asks the logic agent; each does nothing (or answers none)
    // without a current mission logic agent.
    virtual void    TellPickedAgent(const BaseObject_ZHdl& picked, char canWalk);
    virtual void    AskSelectAgent();
    virtual s32     AskSelectedTargetType();
    virtual BaseObject_Z* AskSelectedTarget();
    virtual BaseObject_Z* AskLastPickedAgent();
    virtual FxBank_Z* AskFxBank();
    // The stop distance in front of an agent: 1.0 at a character, its size at a clickable object.
    static f32      StopDistanceOf(BaseObject_Z* agent);
    void            SetSubStates(u64 mask)          { m_PrevSubStates = m_CurSubStates; m_CurSubStates = mask; }
    void            PlayAnim(long anim);
    void            SetAnimRate(f32 rate);

    u8              m_bCanWalk = 0;
    ColLineResult_Z m_PickResult;
    u8              m_bCutScene = 0;
    Vec3f           m_PathLift{0.0f, 0.0f, 0.0f};
    Spline_ZHdl     m_Track;                        // made on the first build
    f32             m_fPathLength = -1.0f;
    u8              m_bPathReady = 0;
    f32             m_fCurrentSpeed = 0.0f;
    f32             m_fWalkedDist = 0.0f;
    Vec3f           m_CurrentDir{0.0f, 0.0f, 1.0f};
    Vec3f           m_ReferenceDir{0.0f, 0.0f, 1.0f};
    Vec3f           m_TargetDir{0.0f, 0.0f, 1.0f};
    f32             m_fTurnAngle = 0.0f;
    u8              m_bWalking = 0;
    u8              m_bButtonHeld = 0;
    Vec3f           m_PathStart{0.0f, 0.0f, 0.0f};
    Vec3f           m_PathEnd{0.0f, 0.0f, 0.0f};
    SplinePointArray_Z m_PathPoints;
    GraphDummyAgent_ZHdl m_GraphAgent;
    s32             m_nDestinationType = -1;
    s32             m_nClickAccount = -1;
    s32             m_nSplineState = SS_Over;
    s32             m_nNextPlayerState = 0;
    CharacterDescription* m_pCharDesc = nullptr;   // not owned
    u8              m_bHoldPosition = 0;
    Vec3f           m_SmoothedUp{0.0f, 1.0f, 0.0f};
    f32             m_fClickTimer = 0.0f;
    Vec3f           m_FinalDestination{0.0f, 0.0f, 0.0f};
    f32             m_fYaw = 0.0f;
    FrameMethod     m_pUpdateSpeed = nullptr;
    u64             m_PrevSubStates = 0;
    u64             m_CurSubStates = 0;
    u8              m_bSubStatesEnabled = 1;
    FrameMethod     m_pUpdateStateAnim = nullptr;
    Vec3f           m_EffectiveVelocity{0.0f, 0.0f, 0.0f};
    f32             m_fEffectiveSpeed = 0.0f;
    u8              m_bPickedPlayer = 0;
    u8              m_bPickedInteractive = 0;
    s32             m_nWaitVariant = 0;
    f32             m_fLongWaitTimer = 0.0f;
    PM_AnimWalkState m_WalkBlend = PM_AnimNone;
    // ---- end of the pick, path, track and sub-state block

protected:
    s32             m_nPlayerState = -1;
};
