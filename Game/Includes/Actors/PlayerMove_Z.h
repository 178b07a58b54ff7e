// PlayerMove_Z: the mover of the dog a player guides with the pointer. A click makes the
// dog build a path, turn on the spot if needed, walk or run a track spline and then
// interact or talk. Its frame operation is a small state machine (wait, rotate, walk, face
// and interact, face and talk, cut-scene pose, click on itself); the animation sub-states
// (wait, long wait, walk, rotate) run beside it from the positional update. Every mini-game
// mover derives from it. Created by the class registry ("PlayerMove" on "LodMove"), by the
// player agent; allocated in the main heap. Main thread only.
#pragma once
#include "Move/LodMove_Z.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Collision/ColLineResult_Z.h"
#include "Move/Spline_Z.h"
#include "Core/StaticArray_Z.h"
#include "Core/Name_Z.h"

class CharacterDescription;
class FxBank_Z;
class MissionLogicAgent_Z;

HANDLE_CLASS_Z(PlayerMove_Z)

// PlayerState: what the dog does as a whole.
enum : s32 {
    PS_UNKNOWN = -1,        // not on the ground, or just reset
    PS_WAIT = 0,
    PS_ROTATE = 1,          // turn on the spot, then the next state
    PS_WALK = 2,
    PS_FACE_OBJECT = 3,     // then 4
    PS_INTERACT = 4,
    PS_FACE_OTHER = 5,      // then 6
    PS_TALK = 6,
    PS_SPEAK_POSE = 7,      // enter the cut-scene pose
    PS_SPEAK_HOLD = 8,
    PS_CLICK_SELF = 9,      // the click-on-itself animation plays
};

// SelectedTargetType: the kind of the destination.
enum : s32 {
    TARGET_NONE = -1,
    TARGET_GROUND = 0,
    TARGET_SELF = 1,
    TARGET_OBJECT = 2,
    TARGET_OTHER = 3,
};

class PlayerMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(PlayerMove_Z, LodMove_Z)
public:
    enum { WAIT_NORMAL = 0, WAIT_VICTORY = 1, WAIT_DEFEAT = 2 };
    static constexpr int STATUS_PLAYER = 17;        // "PState:*"
    static constexpr u64 MOVE_LOW_FLAGS = 0x81600;  // set at every Init and Reset

    // A code-animated bone.
    struct DynamicNodeInfo {
        Node_ZHdl   m_Node;
        f32         m_fOffset = 0.0f;
        Quat        m_Rot{1.0f, 0.0f, 0.0f, 0.0f};
    };

                    PlayerMove_Z();
                    ~PlayerMove_Z() override;
    int             MarkHandles() override;

    // ---- The mover: set-up, resets, node, camera (PlayerMove_Z.cpp) --------------------------
    void            Init() override;
    void            ActionOnActivate() override     {}
    // Keeps the player state and the track.
    void            Reset() override;
    // The state machine, then UpdatePlayerMove's steps.
    void            Update(f32 dt) override;
    void            UpdateShadow(World_Z* world, f32 dt, s32 obj) override;
    char            UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj) override;
    char            UpdateCollisionSphereFlag(const ColSphereResult_Z& hit, const Vec3f& pos, s32 obj) override;
    // Path lift, the four code-animated bones, the cap.
    void            SetNodeObject(Node_ZHdl& node) override;
    void            ResetForTeleport() override;
    void            SetNodeObjectInWorld(Node_ZHdl& plot, Node_ZHdl& lookAt, World_ZHdl& world) override;
    void            SetCameraAgent(Agent_ZHdl& agent) override { m_CameraAgent = agent; }
    void            ResetNode(Vec3f& pos) override;
    void            SetCameraDirFromZone(Vec3f&) override {}
    void            SetCameraPos(Vec3f&) override   {}
    Vec3f           GetCameraDirFromZone() override { return Vec3f(0.0f, 0.0f, 0.0f); }
    Vec3f           GetCameraPos() override         { return Vec3f(0.0f, 0.0f, 0.0f); }
    void            UpdateSphereCollisionCollectable(World_Z* world, Sphere_Z& sphere, Vec3f& pos, f32 dt) override;
    // The cap out of the main game.
    virtual void    UnRegisterFromGame(const Game_ZHdl& game);
    virtual void    ResetMoveParameters();

    // ---- State machine (PlayerMove_Z.cpp) ---------------------------------------------------
    // Arrival at the end of the track: acts only under the hub's logic agent.
    virtual void    AtWalkEnd();
    // -1 also clears the path, the destination and the button.
    virtual void    SetPlayerState(long state);
    s32             GetPlayerState() const          { return m_nPlayerState; }
    void            SetNextPlayerState(long state)  { m_nNextPlayerState = s32(state); }
    void            RtcIsRunning(char running);
    void            WaitBecomesVictory();
    void            WaitBecomesDefeat();
    void            UpdatePlayerMove(f32 dt, char readInput);
    // The heading of the node, radians (the level agent sets it with SetCurrentDir).
    void            SetYawAngle(f32 yaw)            { m_fYaw = yaw; }
    BaseObject_ZHdl GetPlayerAgent() const          { return m_Agent; }
    BaseObject_ZHdl GetAnimatedAgent() const        { return m_Agent; }

    u8              IsRtcRunning() const            { return m_bCutScene; }
    u8              IsIdleLook() const              { return m_bIdleLook; }
    u8              AreSubStatesEnabled() const     { return m_bSubStatesEnabled; }
    s32             GetWaitVariant() const          { return m_nWaitVariant; }
    const Vec3f&    GetReferenceDir() const         { return m_ReferenceDir; }
    const Vec3f&    GetPathLift() const             { return m_PathLift; }
    const Vec3f&    GetCameraFocusOffset() const    { return m_CameraFocus; }
    const Agent_ZHdl& GetCapAgent() const           { return m_CapAgent; }
    s32             GetNbBones() const              { return m_Bones.GetSize(); }
    const DynamicNodeInfo& GetBone(int i) const     { return m_Bones[i]; }
    s32             GetNbCollectableNames() const   { return m_CollectableNames.GetSize(); }
    // The velocity that drives the walk animation (the player agent's current speed).
    const Vec3f&    GetCurrentVelocity() const      { return m_EffectiveVelocity; }

    // ---- Code-animated bones, the cap and the collectables: least forms ---------------------
    void            UpdateCodeAnimatedNode(const Vec3f&, f32) {}
    void            TopologyNodeOffset(f32)         {}
    void            UpdateAttachedObject()          {}
    void            HideAttachedObject(char)        {}
    // Appends "UNKNOWN" to the collectable names.
    void            PreprocessCollectableNames()    { m_CollectableNames.Add(Name_Z("UNKNOWN")); }

    // ---- Hooks of the positional step -------------------------------------------------------
    void            ResetAdditiveUpdate()           { for (FrameMethod& m : m_pAdditiveUpdate) m = nullptr; }
    void            AdditiveUpdate(f32 dt);
    void            ResetWalk()                     {}
    void            CheckTextures()                 {}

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
    // A path build started and not finished, by a dog that has input to build it.
    bool            BuildPending();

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
    // Back on the dog's node when the cap sits elsewhere.
    void            PutCapBack();
    // The facing step toward a node, then state 1 (next after) for a turn of 45 degrees or
    // more, else after.
    void            FaceThen(Node_Z* target, s32 after);
    // -1's clearing of the path, the destination and the button.
    void            ClearPath();
    // The rest values of the path and the states (Init, ResetForTeleport).
    void            RestState();
    void            SetCameraFocusFromParameters();

    s32             m_nPlayerState = -1;
    f32             m_fLookYaw = 0.0f;
    u8              m_bIdleLook = 1;
    Agent_ZHdl      m_CameraAgent;
    Vec3f           m_SpeedVector{0.0f, 0.0f, 0.0f};
    FrameMethod     m_pAdditiveUpdate[3] = {nullptr, nullptr, nullptr};
    Agent_ZHdl      m_CapAgent;
    DynArray_Z<Name_Z, 3, 1, 0> m_CollectableNames;
    StaticArray_Z<DynamicNodeInfo, 4> m_Bones;
    // Set once the arrival steps ran for the current track (they run once per arrival).
    u8              m_bArrivalDone = 0;
    u8              m_bInBaseReset = 0;             // inside LodMove_Z::Reset
};
