// PlayerMove_Z: following the track, speed, facing and the positional update.
#include "Actors/PlayerMove_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/Primitives_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Shell/CharacterDescription.h"

namespace {

// Moves the dog along its track and turns it toward its heading. ComputeNewPos takes the base
// step, or keeps the position while holding, and ComputePosOnTrack then pins x and z to the track
// point at the walked ratio and takes the heading from the nearest track point. Update probes the
// ground, smooths the up vector and the yaw, sets position and rotation, measures the effective
// velocity and then runs the state, texture, additive and animation updates. A path length of -1
// means no track, which turns off both the ratio and the snapping.
constexpr f32 PI = 3.14159265f;
constexpr f32 TWO_PI = 6.28318531f;
constexpr f32 YAW_SNAP = 0.7853982f;
constexpr f32 SMOOTH_STEP = 0.033f;
constexpr f32 PROBE_RAISE = 0.5f;
constexpr f32 PROBE_LENGTH = 10.0f;
constexpr u32 NODE_TRANSFORM_CHANGED = 0x4;

} // namespace

// Every description slot reads as 0 while no character description is set.
f32 PlayerMove_Z::GetDescParam(int i) const { return m_pCharDesc ? m_pCharDesc->GetParam(i) : 0.0f; }

// Wraps the difference into [-π, π] and rewrites to as from plus that difference. Example: from
// 3.0 and to -3.0 give d = -6.0; floor((-6.0 + π) / 2π) = -1, so d becomes about 0.283 and to
// about 3.283.
f32 PlayerMove_Z::GetAngleMove(f32 from, f32& to)
{
    f32 d = to - from;
    if (d > PI || d < -PI) d -= TWO_PI * std::floor((d + PI) / TWO_PI);
    if (d > PI) d -= TWO_PI;   // rounding at the very edge
    to = from + d;
    return d;
}

// Returns the signed turn from the current heading to the target and also keeps it in
// m_fTurnAngle; only x and z of the offset enter m_TargetDir.
f32 PlayerMove_Z::FaceToward(const Vec3f& target)
{
    const Vec3f d = target - GetPos(0);
    const f32 len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (len2 <= 0.0f) {
        // The target stands at the dog's own place: no direction to turn to.
        m_TargetDir = m_CurrentDir;
        m_fTurnAngle = 0.0f;
        return 0.0f;
    }
    const f32 inv = FastInvSqrt(len2);
    m_TargetDir = Vec3f(d.x * inv, 0.0f, d.z * inv);
    f32 to = YawOf(m_TargetDir);
    m_fTurnAngle = GetAngleMove(YawOf(m_CurrentDir), to);
    return m_fTurnAngle;
}

// Gives the fraction of the track walked, clamped to [0, 1], and 0 when not walking or without a
// track. Example: 3 walked of 12 gives 0.25.
f32 PlayerMove_Z::GetWalkDistRatio() const
{
    if (!m_bWalking || m_fPathLength == -1.0f) return 0.0f;
    if (m_fPathLength <= 0.0f) return 1.0f;   // a track of no length is walked at once
    const f32 r = m_fWalkedDist / m_fPathLength;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

void PlayerMove_Z::OnGroundUpdateSpeed(f32 dt)
{
    if (m_fPathLength != -1.0f && m_pCharDesc) {
        const f32 run = GetDescParam(0), walk = GetDescParam(1), runDist = GetDescParam(48);
        // Switches between run and walk with hysteresis: walk turns to run above the slot 48
        // distance and run turns back to walk below half of it. With 8 in that slot, a 10 track
        // runs, a 5 track keeps its current speed and a 3 track walks.
        if (m_fPathLength > runDist && m_fCurrentSpeed == walk) m_fCurrentSpeed = run;
        else if (m_fPathLength < 0.5f * runDist && m_fCurrentSpeed == run) m_fCurrentSpeed = walk;
    }
    // The walked distance grows by speed times time even when there is no track.
    AddWalkDist(m_fCurrentSpeed * dt);
}

void PlayerMove_Z::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& speed, f32 dt, s32 obj)
{
    if (m_bHoldPosition) newPos = pos;
    else ObjectMove_Z::ComputeNewPos(pos, newPos, speed, dt, obj);
    ComputePosOnTrack(newPos, dt);
    // Update probes the ground only while this flag is clear for the object.
    DisableFlag(MOVE_HI_GROUND_80, obj);
}

void PlayerMove_Z::ComputePosOnTrack(Vec3f& pos, f32)
{
    // The reference direction points horizontally at the picked point. A pick within 1e-6 on every
    // axis would give a zero length, so the old direction stays.
    if (m_bCanWalk == 1) {
        const Vec3f d = m_PickResult.m_Point - pos;
        if (std::fabs(d.x) >= 1e-6f || std::fabs(d.y) >= 1e-6f || std::fabs(d.z) >= 1e-6f) {
            const f32 inv = FastInvSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            m_ReferenceDir = Vec3f(d.x * inv, 0.0f, d.z * inv);
        }
    }
    Spline_Z* track = m_Track;
    if (!m_bWalking || m_fPathLength == -1.0f || !track) return;
    // Uses the same ratio and clamp as GetWalkDistRatio, and a zero-length track counts as fully
    // walked.
    f32 r = m_fPathLength > 0.0f ? m_fWalkedDist / m_fPathLength : 1.0f;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    Vec3f p = pos;
    track->GetValueOnTrack(r, p);
    // Only x and z follow the track, so the height from the move stays.
    pos.x = p.x;
    pos.z = p.z;
    f32 distance = 0.0f;
    unsigned long segment = 0;
    Vec3f dir = m_CurrentDir;
    track->GetTrackRatioFromNearestPoint(p, distance, segment, dir, -1, -1, 80);
    // A result with no horizontal part keeps the current direction.
    if (dir.x != 0.0f || dir.z != 0.0f) m_CurrentDir = dir;
}

void PlayerMove_Z::SetYaw(f32 dt)
{
    // Above YAW_SNAP (π/4) the yaw jumps straight to the heading; below it, the remaining gap
    // halves every SMOOTH_STEP seconds. Example: a gap of 0.4 with dt 0.033 leaves 0.2, so the yaw
    // moves by 0.2.
    f32 t = YawOf(m_CurrentDir);
    const f32 d = GetAngleMove(m_fYaw, t);
    if (std::fabs(d) > YAW_SNAP) m_fYaw += d;
    else m_fYaw = (m_fYaw + d) - d / std::pow(2.0f, dt / SMOOTH_STEP);
}

// Casts a segment 10 units straight down from half a unit above the node. On a hit, point becomes
// the hit point; on a miss it is left untouched and the result is false.
bool PlayerMove_Z::ProbeGround(Vec3f& point)
{
    Node_Z* node = m_Node;
    WorldManager_Z* wm = gData.m_pWorldManager;
    World_Z* world = (wm && wm->IsWorld(0)) ? (World_Z*)wm->GetWorld(0) : nullptr;
    if (!node || !world) return false;
    const Vec3f from = node->GetWorldTranslation() + Vec3f(0.0f, PROBE_RAISE, 0.0f);
    ColLineResult_Z hit;
    if (!world->GetCollisionLines(Segment_Z(from, Vec3f(0.0f, -1.0f, 0.0f), PROBE_LENGTH), hit, GROUND_PROBE_INCLUDE,
                                  GROUND_PROBE_EXCLUDE, NODE_COLLIDABLE, 0x10000))
        return false;
    point = hit.m_Point;
    return true;
}

void PlayerMove_Z::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f&, f32 dt, s32 obj)
{
    Node_Z* node = m_Node;
    if (m_bCutScene && node)
        if (Node_Z* father = node->GetFather()) father->SetFlags(father->GetFlags() & ~NODE_TRANSFORM_CHANGED);
    Vec3f p = newPos;
    // The probe replaces the step's position only in player state -1 with the ground flag clear; a
    // miss keeps newPos.
    if (m_nPlayerState == -1 && !(GetFlag(obj) & MOVE_HI_GROUND_80)) ProbeGround(p);
    // The walk, wait and long-wait substates make the next ComputeNewPos keep the position.
    m_bHoldPosition = (m_CurSubStates & (PM_StateWalk | PM_StateWait | PM_StateLongWait)) ? 1 : 0;
    if (m_CurSubStates & PM_StateWait) {
        // The timer counts down only while waiting; any other substate re-arms it to slot 47 times
        // (1 + Random()).
        m_fLongWaitTimer -= dt;
    } else {
        const f32 w47 = GetDescParam(47);
        m_fLongWaitTimer = w47 + w47 * Random();
    }
    Vec3f n = m_LastNormal;
    if (n.x * n.x + n.y * n.y + n.z * n.z < 1e-12f) n = Vec3f(0.0f, 1.0f, 0.0f);
    // The up vector approaches the last normal, with its gap divided by 1.5 every SMOOTH_STEP
    // seconds; a near-zero normal counts as straight up.
    m_SmoothedUp = n - (n - m_SmoothedUp) / std::pow(1.5f, dt / SMOOTH_STEP);
    UpdateCodeAnimatedNode(p, dt);
    // SetYaw runs before SetPosAndRot so the rotation uses this frame's heading.
    SetYaw(dt);
    SetPosAndRot(p, Quat(m_fYaw, Vec3f(0.0f, 1.0f, 0.0f)), obj);
    if (dt != 0.0f) {
        // A frame of no time measures nothing: the last velocity is kept.
        m_EffectiveVelocity = (p - pos) / dt;
        const f32 v2 = m_EffectiveVelocity.x * m_EffectiveVelocity.x + m_EffectiveVelocity.y * m_EffectiveVelocity.y +
                       m_EffectiveVelocity.z * m_EffectiveVelocity.z;
        // v2 times its inverse square root is the length; a zero velocity gives speed 0 without
        // that step.
        m_fEffectiveSpeed = v2 > 0.0f ? v2 * FastInvSqrt(v2) : 0.0f;
    }
    UpdateStates();
    CheckTextures();
    AdditiveUpdate(dt);
    UpdateStateAnim(dt);
}
