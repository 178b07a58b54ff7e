// PlayerMove_Z: the animation sub-states (wait, long wait, walk, rotate) and the walk blend.
// At most one sub-state runs: beginning one ends the others.
#include "Actors/PlayerMove_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Core/MathTools_Z.h"
#include "Shell/CharacterDescription.h"

namespace {

constexpr f32 QUARTER_PI = 0.7853982f;
constexpr f32 THREE_QUARTER_PI = 2.3561945f;
constexpr f32 DEG_TO_RAD = 0.01745329f;
constexpr f32 BLEND_START = 0.1f;
constexpr f32 BLEND_WALK = 0.2f;
constexpr f32 START_RATE = 0.5f;
constexpr long ANIM_WALK = 29;
constexpr long ANIM_RUN = 33;
constexpr long ANIM_TURN_LEFT = 58;
constexpr long ANIM_TURN_RIGHT = 59;
constexpr int MSG_LONG_WAIT_END = 149;

// Variants 1 and 2 pick their own wait animations. Any other value, 0 included, falls back to
// animation 1.
long WaitAnimOf(s32 variant) { return variant == 1 ? 66 : (variant == 2 ? 68 : 1); }

} // namespace

void PlayerMove_Z::PlayAnim(long anim)
{
    // Plays on channel 0 and does nothing when the owning agent is not an AnimatedAgent_Z.
    if (AnimatedAgent_Z* owner = dynamic_cast<AnimatedAgent_Z*>(GetAgent().GetPtr())) owner->SetAnim(anim, 0);
}

void PlayerMove_Z::SetAnimRate(f32 rate)
{
    AnimatedAgent_Z* owner = dynamic_cast<AnimatedAgent_Z*>(GetAgent().GetPtr());
    // Sets the speed of channel 0; without an owner or a play-anim object, nothing changes.
    if (PlayAnim_Z* play = owner ? (PlayAnim_Z*)owner->GetPlayAnim() : nullptr) play->GetChannel(0).m_Speed = rate;
}

void PlayerMove_Z::UpdateStates()
{
    // Ends run before begins, so a sub-state whose conditions lapsed is cleared before another is
    // chosen.
    if (!m_bSubStatesEnabled) return;
    CheckEndState();
    CheckBeginState();
}

void PlayerMove_Z::CheckEndState()
{
    if ((m_CurSubStates & PM_StateWait) && !CheckContinueWait()) EndWait();
    if ((m_CurSubStates & PM_StateLongWait) && !CheckContinueLongWait()) EndLongWait();
    if ((m_CurSubStates & PM_StateWalk) && !CheckContinueWalk()) EndWalk();
    if ((m_CurSubStates & PM_StateRotate) && !CheckContinueRotate()) EndRotate();
}

void PlayerMove_Z::CheckBeginState()
{
    // Each Begin call ends the running states, so when several begin in one pass the last one
    // wins. With variant 0 and the long-wait timer at or below 0, wait begins and long wait then
    // replaces it. Wait is not in the mask CheckBeginWait tests, so that check still holds.
    if (!(m_CurSubStates & PM_StateWait) && CheckBeginWait()) BeginWait();
    if (!(m_CurSubStates & PM_StateLongWait) && CheckBeginLongWait()) BeginLongWait();
    if (!(m_CurSubStates & PM_StateWalk) && CheckBeginWalk()) BeginWalk();
    if (!(m_CurSubStates & PM_StateRotate) && CheckBeginRotate()) BeginRotate();
}

void PlayerMove_Z::EndCurrentStates()
{
    if (m_CurSubStates & PM_StateWait) EndWait();
    if (m_CurSubStates & PM_StateLongWait) EndLongWait();
    if (m_CurSubStates & PM_StateWalk) EndWalk();
    if (m_CurSubStates & PM_StateRotate) EndRotate();
}

// ---- Conditions ----------------------------------------------------------------------------

char PlayerMove_Z::CheckBeginWait()
{
    const bool ground = (GetFlag(0) & (MOVE_HI_GROUND_80 | MOVE_HI_GROUND_40)) != 0;
    return !(m_CurSubStates & (PM_StateWalk | PM_StateLongWait | PM_StateRotate)) && ground && m_nPlayerState == 0;
}

char PlayerMove_Z::CheckContinueWait()
{
    const u64 f = GetFlag(0);
    // The ground-80 flag alone keeps the wait going; the ground-40 flag keeps it only while the
    // player state is 0.
    return (f & MOVE_HI_GROUND_80) || ((f & MOVE_HI_GROUND_40) && m_nPlayerState == 0);
}

char PlayerMove_Z::CheckBeginLongWait() { return m_nWaitVariant == 0 && CheckBeginWait() && m_fLongWaitTimer <= 0.0f; }

char PlayerMove_Z::CheckContinueLongWait() { return CheckContinueWait(); }

char PlayerMove_Z::CheckBeginWalk() { return m_nPlayerState == 2; }

char PlayerMove_Z::CheckContinueWalk()
{
    const bool ground = (GetFlag(0) & (MOVE_HI_GROUND_80 | MOVE_HI_GROUND_40)) != 0;
    const Vec3f& v = m_EffectiveVelocity;
    // The squared speed threshold 1e-6 means a speed of 0.001.
    return ground && v.x * v.x + v.y * v.y + v.z * v.z >= 1e-6f;
}

// Rotation lasts while the player state is 1. RotateUpdateMove leaves that state once the turn is
// done.
char PlayerMove_Z::CheckBeginRotate() { return m_nPlayerState == 1; }

char PlayerMove_Z::CheckContinueRotate() { return m_nPlayerState == 1; }

// ---- Begin and end -------------------------------------------------------------------------

void PlayerMove_Z::BeginWait()
{
    if (m_CurSubStates & PM_StateWait) return;
    EndCurrentStates();
    ResetUpdateSpeedMethod();
    // Wait states have no per-frame animation hook.
    m_pUpdateStateAnim = nullptr;
    PlayAnim(WaitAnimOf(m_nWaitVariant));
    SetAnimRate(1.0f);
    SetSubStates(PM_StateWait);
    EnableFlag(MOVE_HI_STICK, 0);
}

void PlayerMove_Z::EndWait() { SetSubStates(m_CurSubStates & ~u64(PM_StateWait)); }

void PlayerMove_Z::BeginLongWait()
{
    if (m_CurSubStates & PM_StateLongWait) return;
    EndCurrentStates();
    ResetUpdateSpeedMethod();
    m_pUpdateStateAnim = nullptr;
    if (AnimatedAgent_Z* owner = dynamic_cast<AnimatedAgent_Z*>(GetAgent().GetPtr())) {
        // Plays the animation picked by Alea(27, 28) with MSG_LONG_WAIT_END attached, then queues
        // animation 1.
        owner->SetAnimAndMsg(Alea(27, 28), MSG_LONG_WAIT_END, 0);
        owner->AddAnim(1, 0);
    }
    SetAnimRate(1.0f);
    SetSubStates(PM_StateLongWait);
    EnableFlag(MOVE_HI_STICK, 0);
}

void PlayerMove_Z::EndLongWait() { SetSubStates(m_CurSubStates & ~u64(PM_StateLongWait)); }

void PlayerMove_Z::BeginWalk()
{
    if (m_CurSubStates & PM_StateWalk) return;
    EndCurrentStates();
    ResetUpdateSpeedMethod();
    // A path longer than description parameter 48 starts in the run blend. For example, a path of
    // 6 against a parameter of 4 starts running.
    m_WalkBlend = m_fPathLength > GetDescParam(48) ? PM_AnimRun : PM_AnimWalk;
    // UpdateStateAnim calls this hook every frame while walking.
    m_pUpdateStateAnim = &PlayerMove_Z::UpdateWalkAnim;
    PlayAnim(m_WalkBlend == PM_AnimRun ? ANIM_RUN : ANIM_WALK);
    SetAnimRate(1.0f);
    SetSubStates(PM_StateWalk);
    EnableFlag(MOVE_HI_STICK, 0);
}

void PlayerMove_Z::EndWalk() { SetSubStates(m_CurSubStates & ~u64(PM_StateWalk)); }

void PlayerMove_Z::BeginRotate()
{
    if (m_CurSubStates & PM_StateRotate) return;
    EndCurrentStates();
    // Rotation swaps in its own speed method; EndRotate restores the ground one through
    // ResetUpdateSpeedMethod.
    m_pUpdateSpeed = &PlayerMove_Z::RotateUpdateMove;
    f32 to = YawOf(m_TargetDir);
    const f32 a = GetAngleMove(YawOf(m_CurrentDir), to);
    // A positive angle to the target plays the left turn.
    PlayAnim(a > 0.0f ? ANIM_TURN_LEFT : ANIM_TURN_RIGHT);
    SetAnimRate(1.0f);
    SetSubStates(PM_StateRotate);
    EnableFlag(MOVE_HI_STICK, 0);
}

void PlayerMove_Z::EndRotate()
{
    SetSubStates(m_CurSubStates & ~u64(PM_StateRotate));
    ResetUpdateSpeedMethod();
}

// ---- Frame operations ----------------------------------------------------------------------

void PlayerMove_Z::InitWaitAnim()
{
    m_pUpdateStateAnim = nullptr;
    PlayAnim(WaitAnimOf(m_nWaitVariant));
    SetAnimRate(1.0f);
}

void PlayerMove_Z::UpdateStateAnim(f32 dt)
{
    if (m_pUpdateStateAnim) (this->*m_pUpdateStateAnim)(dt);
    TopologyNodeOffset(dt);
}

void PlayerMove_Z::ResetUpdateSpeedMethod()
{
    // The current speed is reset from description parameter 1 only when a description is present.
    if (m_pCharDesc) m_fCurrentSpeed = GetDescParam(1);
    m_pUpdateSpeed = &PlayerMove_Z::OnGroundUpdateSpeed;
    m_EffectiveVelocity = Vec3f(0.0f, 0.0f, 0.0f);
}

namespace {

// The walk and run rates; a description whose blend speed is 0 (or equal to the run speed)
// gives the rate at the end of the range instead of dividing by 0.
f32 WalkRate(f32 s, f32 w49, f32 w52, f32 w53) { return w49 != 0.0f ? w52 + (s / w49) * (w53 - w52) : w53; }
// Both rates are linear blends. WalkRate goes from parameter 52 at speed 0 to parameter 53 at
// speed w49: with 52=0.8, 53=1.2 and w49=2, speed 1 gives 1.0. RunRate goes from parameter 50 at
// w49 to parameter 51 at the top speed, parameter 0.
f32 RunRate(f32 s, f32 w0, f32 w49, f32 w50, f32 w51)
{
    return (w0 - w49) != 0.0f ? w50 + (s - w49) / (w0 - w49) * (w51 - w50) : w51;
}

} // namespace

void PlayerMove_Z::UpdateWalkAnim(f32 dt)
{
    const f32 s = m_fEffectiveSpeed, w49 = GetDescParam(49);
    switch (m_WalkBlend) {
    case PM_AnimNone:
        if (s > BLEND_START) SetTransToAnimState(s >= w49 ? PM_AnimRun : PM_AnimWalk, dt, s);
        else SetTransToAnimState(PM_AnimStart, dt, s);
        break;
    // Start moves to walk only above 0.2, while walk falls back to start at 0.1 or below. Speeds
    // between the two leave the blend where it is.
    case PM_AnimStart:
        if (s > BLEND_WALK) SetTransToAnimState(PM_AnimWalk, dt, s);
        break;
    case PM_AnimWalk:
        if (s > BLEND_START && s <= w49) SetAnimRate(WalkRate(s, w49, GetDescParam(52), GetDescParam(53)));
        else if (s > w49) SetTransToAnimState(PM_AnimRun, dt, s);
        else SetTransToAnimState(PM_AnimStart, dt, s);
        break;
    case PM_AnimRun:
        if (s >= w49) SetAnimRate(RunRate(s, GetDescParam(0), w49, GetDescParam(50), GetDescParam(51)));
        else SetTransToAnimState(PM_AnimWalk, dt, s);
        break;
    }
}

// Stores the new blend even for PM_AnimNone, which plays nothing. The dt argument is unused.
void PlayerMove_Z::SetTransToAnimState(PM_AnimWalkState state, f32, f32 s)
{
    const f32 w49 = GetDescParam(49);
    switch (state) {
    case PM_AnimStart:
        PlayAnim(ANIM_WALK);
        SetAnimRate(START_RATE);
        break;
    case PM_AnimWalk:
        PlayAnim(ANIM_WALK);
        SetAnimRate(WalkRate(s, w49, GetDescParam(52), GetDescParam(53)));
        break;
    case PM_AnimRun:
        PlayAnim(ANIM_RUN);
        SetAnimRate(RunRate(s, GetDescParam(0), w49, GetDescParam(50), GetDescParam(51)));
        break;
    default:
        break;
    }
    m_WalkBlend = state;
}

void PlayerMove_Z::RotateUpdateMove(f32 dt)
{
    const f32 whole = std::fabs(m_fTurnAngle);
    // The rate grows linearly from fRotSpeedMin at a quarter turn of pi/4 to fRotSpeedMax at pi.
    // With an angle of pi/2 it lies one third of the way.
    const f32 rate = fRotSpeedMin + (whole - QUARTER_PI) * (fRotSpeedMax - fRotSpeedMin) / THREE_QUARTER_PI;
    // The rate is taken in degrees per unit of dt.
    f32 step = dt * rate * DEG_TO_RAD;
    if (m_fTurnAngle < 0.0f) step = -step;
    const f32 c = std::cos(step), sn = std::sin(step);
    const Vec3f d = m_CurrentDir;
    // Rotates the direction about the vertical axis by the step.
    m_CurrentDir = Vec3f(d.x * c + d.z * sn, d.y, d.z * c - d.x * sn);
    f32 to = YawOf(m_TargetDir);
    const f32 rem = GetAngleMove(YawOf(m_CurrentDir), to);
    // Turning continues while the remaining angle keeps the sign of the original turn. It stops
    // once the sign flips or the remaining angle reaches 0.
    if (rem * m_fTurnAngle > 0.0f && rem != m_fTurnAngle) return;
    // The turn hands over to the queued state. States 4 and 6 play animation 1, and state 2
    // resumes walking once the path is ready.
    m_nPlayerState = m_nNextPlayerState;
    if (m_nPlayerState == 4 || m_nPlayerState == 6) PlayAnim(1);
    else if (m_nPlayerState == 2 && m_bPathReady) m_bWalking = 1;
}
