// LodMove_Z: state, placement and the per-frame update
#include "Move/LodMove_Z.h"
#include "Core/MathTools_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Core/RVLGlobals.h"

namespace {

// A rotation by angle about +y.
Quat Yaw(f32 angle) { return Quat(angle, Vec3f(0.0f, 1.0f, 0.0f)); }

Skel_Z* SkelOfNode(Node_Z* n)
{
    // The node's object data, taking level 0 for level-of-detail data, as a skeleton or null.
    ObjectDatas_Z* d = n ? static_cast<ObjectDatas_Z*>(n->GetObjectDatas()) : nullptr;
    if (LodData_Z* ld = dynamic_cast<LodData_Z*>(d)) d = ld->GetLevelData(0);
    return dynamic_cast<Skel_Z*>(d);
}

} // namespace

LodMove_Z::LodMove_Z()
{
    m_MoveFlags |= MOVE_LOD_MOVE;
    m_CarryCandidate.m_HasHit = 0;
}

LodMove_Z::~LodMove_Z()
{
    m_CameraNodeDisable = Node_ZHdl();
    m_Vehicule = ObjectMove_ZHdl();
}

void LodMove_Z::Load(void** ppData) { ObjectThrow_Z::Load(ppData); }

// Sets up the lod, additional and carried-sphere flags, zeroes the camera and vehicle offsets, and
// resets the teleport state.
void LodMove_Z::Init()
{
    ObjectThrow_Z::Init();
    m_MoveFlags |= u64(MOVE_LOD_MOVE) | MOVE_ADD_SPHERE | MOVE_CARRIED_SPHERE;
    m_CameraDelta = m_CameraDistance = m_VehiculeDelta = m_CameraFocus = Vec3f(0.0f, 0.0f, 0.0f);
    m_CameraNodeDisable = Node_ZHdl();
    m_FocusCamera = m_FixCamera = 1;
    ResetForTeleport();
}

int LodMove_Z::MarkHandles()
{
    // Stops with 0 when the base fails. Otherwise the vehicle and camera node are marked too.
    if (!ObjectThrow_Z::MarkHandles()) return 0;
    if (BaseObject_Z* v = m_Vehicule) v->MarkHandles();
    if (BaseObject_Z* n = m_CameraNodeDisable) n->MarkHandles();
    return 1;
}

void LodMove_Z::Reset()
{
    // The carried object and the vehicle are released before the base reset. The lod, additional
    // and carried-sphere flags are then set again.
    SetCarrying(ObjectThrow_ZHdl(), 0.000001f);
    SetVehicule(ObjectMove_ZHdl());
    ObjectThrow_Z::Reset();
    m_MoveFlags |= u64(MOVE_LOD_MOVE) | MOVE_ADD_SPHERE | MOVE_CARRIED_SPHERE;
    m_CameraDistance = Vec3f(0.0f, 0.0f, 0.0f);
    m_CameraNodeDisable = Node_ZHdl();
    m_FocusCamera = m_FixCamera = 1;
    ResetForTeleport();
    m_CameraRotate = m_CameraFront = m_CameraBack = 0;
}

void LodMove_Z::SetVehicule(const ObjectMove_ZHdl& vehicle)
{
    // The seat offset is the local translation of the vehicle skeleton's BONE_SELLE. It stays zero
    // without a vehicle, a skeleton or that bone.
    m_Vehicule = vehicle;
    m_VehiculeDelta = Vec3f(0.0f, 0.0f, 0.0f);
    ObjectMove_Z* v = m_Vehicule;
    if (!v) return;
    Mat4x4 seat;
    if (Skel_Z* s = SkelOfNode(v->GetNodeObject(0)); s && s->GetLocalMatrix(BONE_SELLE, seat))
        m_VehiculeDelta = Vec3f(seat.m[3][0], seat.m[3][1], seat.m[3][2]);
}

// ---- Position --------------------------------------------------------------------------

Vec3f LodMove_Z::GetPos(s32)
{
    // While riding, the position reported is the vehicle's.
    if (ObjectMove_Z* v = m_Vehicule) return v->GetPos(0);
    return ObjectMove_Z::GetPos(0);
}

void LodMove_Z::SetPos(const Vec3f& pos, s32)
{
    // The vehicle is moved and updated first, so its world matrix is current. The rider goes to
    // the seat offset transformed by that matrix. Without a matrix, the rider goes to pos.
    if (ObjectMove_Z* v = m_Vehicule) {
        v->SetPos(pos, 0);
        Node_Z* vn = v->GetNodeObject(0);
        if (vn) vn->Update();
        Vec3f seat = pos;
        if (vn && vn->GetWorldMatrix()) seat = *vn->GetWorldMatrix() * m_VehiculeDelta;
        ObjectMove_Z::SetPos(seat, 0);
    } else {
        ObjectMove_Z::SetPos(pos, 0);
    }
    // The carried object is linked at pos rather than at the seat. The identity rotation is used
    // when there is no node.
    if (m_Carrying.IsValid()) {
        Node_Z* n = m_Node;
        LinkCarrying(pos, n ? Quat(n->GetRotInWorld()) : Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void LodMove_Z::SetPosAndRot(const Vec3f& pos, const Quat& rot, s32)
{
    if (ObjectMove_Z* v = m_Vehicule) {
        v->SetPosAndRot(pos, rot, 0);
        Node_Z* vn = v->GetNodeObject(0);
        if (vn) vn->Update();
        Vec3f seat = pos;
        Quat seatRot = rot;
        // The seat rotation is the BONE_SELLE bone's rotation followed by the vehicle's. When the
        // bone is missing, it is the vehicle's rotation alone.
        if (vn && vn->GetWorldMatrix()) {
            seat = *vn->GetWorldMatrix() * m_VehiculeDelta;
            Mat3x3 r = vn->GetRotInWorld();
            Quat bone(1.0f, 0.0f, 0.0f, 0.0f);
            if (Skel_Z* sk = SkelOfNode(vn); sk && sk->GetLocalRot(BONE_SELLE, bone)) {
                Mat3x3 b;
                bone.GetMatrix(b);
                r = b * r;      // the bone's rotation, then the vehicle's (row vectors)
            }
            seatRot = Quat(r);
        }
        ObjectMove_Z::SetPosAndRot(seat, seatRot, 0);
    } else {
        ObjectMove_Z::SetPosAndRot(pos, rot, 0);
    }
    // The carried object follows the requested pose, not the seat.
    if (m_Carrying.IsValid()) LinkCarrying(pos, rot);
}

void LodMove_Z::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, f32 dt, s32 obj)
{
    // A thrown mover uses the throw update. A carried one stays at pos. A sequenced one moves to
    // newPos and keeps its rotation.
    if (m_MoveFlags & MOVE_THROWN) {
        ObjectThrow_Z::Update(pos, newPos, aim, dt, obj);
        return;
    }
    if (m_Carrier.IsValid()) {
        ObjectMove_Z::SetPos(pos, 0);
        return;
    }
    if (IsSequenced()) {
        ObjectMove_Z::SetPos(newPos, 0);
        return;
    }
    // Yaw faces the aim in x-z. For example, an aim 1 unit along +x from newPos gives Atan2(1, 0),
    // a quarter turn.
    SetPosAndRot(newPos, Yaw(Atan2(aim.x - newPos.x, aim.z - newPos.z)), 0);
}

// ---- Collision services ----------------------------------------------------------------

void LodMove_Z::DisableCollision(f32 dt, s32 obj)
{
    // The vehicle's collidable bit is moved into its saved bit, which RestoreCollision moves back.
    ObjectThrow_Z::DisableCollision(dt, obj);
    ObjectMove_Z* v = m_Vehicule;
    if (Node_Z* n = v ? static_cast<Node_Z*>(v->GetNodeObject(0)) : nullptr) {
        u32 f = n->GetFlags();
        if (f & NODE_COLLIDABLE) f |= NODE_COLLIDABLE_SAVED;
        n->SetFlags(f & ~NODE_COLLIDABLE);
    }
}

void LodMove_Z::RestoreCollision(s32 obj)
{
    ObjectThrow_Z::RestoreCollision(obj);
    ObjectMove_Z* v = m_Vehicule;
    if (Node_Z* n = v ? static_cast<Node_Z*>(v->GetNodeObject(0)) : nullptr) {
        u32 f = n->GetFlags();
        if (f & NODE_COLLIDABLE_SAVED) f |= NODE_COLLIDABLE;
        n->SetFlags(f & ~NODE_COLLIDABLE_SAVED);
    }
}

char LodMove_Z::UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj)
{
    // The base result is returned unchanged. Bit 0x10 of the hit flag marks a touched surface: it
    // resets the last normal to up and messages the hit node's agent. Bit 0x80 starts the hit
    // node's animation.
    const char r = ObjectThrow_Z::UpdateCollisionLineFlag(hit, pos, obj);
    const u32 low = u32(hit.m_CollisionFlag);
    if (low & 0x10) {
        m_MoveFlags |= MOVE_TOUCHED_SURFACE;
        m_LastNormal = Vec3f(0.0f, 1.0f, 0.0f);
        if (ABC_Agent* other = AgentOfNode(hit.m_pNode)) other->Send(MOVE_MSG_TOUCHED_SURFACE, GetAgentPtr(), NO_PARAM);
    }
    if ((low & 0x80) && hit.m_pNode && gData.m_pWorldManager)
        gData.m_pWorldManager->StartAnimationOnNode(Node_ZHdl(hit.m_pNode->GetHandle()));
    return r;
}

// ---- Placing in a world ----------------------------------------------------------------

void LodMove_Z::SetNodeObjectInWorld(Node_ZHdl& plot, Node_ZHdl& lookAt, World_ZHdl& world)
{
    Node_Z* p = plot;
    World_Z* w = world;
    Node_Z* n = m_Node;
    if (!p || !w || !n) return;
    // Placement starts 0.01 above the plot node, facing lookAt in yaw when one is given.
    Vec3f position = p->GetWorldTranslation() + Vec3f(0.0f, 0.01f, 0.0f);
    Quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    if (Node_Z* t = lookAt) {
        const Vec3f at = t->GetWorldTranslation();
        rot = Yaw(Atan2(at.x - position.x, at.z - position.z));
    }
    // The mover's own node is made non-collidable while probing, so the probes do not find it.
    n->SetFlags(n->GetFlags() & ~NODE_COLLIDABLE);
    Sphere_Z sphere;
    const bool hasSphere = GetSphere(sphere, MOVE_SPHERE_COLLISION, 0);
    if (hasSphere) {
        ColLineResult_Z hit;
        // The collision sphere is swept 2 units down, and the position goes to where it stops.
        if (w->GetCollisionMovingSphere(position, position - Vec3f(0.0f, 2.0f, 0.0f), sphere.m_Radius, hit,
                                        ~ColFlagHigh(0x1004), 0, NODE_COLLIDABLE, NODE_NOT_DRAWN))
            position = hit.m_Point;
    }
    ColLineResult_Z ground;
    // This line starts 2 units up and reaches 10. It sets the lighting from the ground hit. When
    // there is no collision sphere, it also places the position on the ground.
    if (w->GetCollisionLines(Segment_Z(position + Vec3f(0.0f, 2.0f, 0.0f), Vec3f(0.0f, -1.0f, 0.0f), 10.0f), ground, 0xA,
                             ColFlagHigh(0x4), NODE_COLLIDABLE, NODE_NOT_DRAWN)) {
        if (LodData_Z* ld = dynamic_cast<LodData_Z*>(static_cast<ObjectDatas_Z*>(n->GetObjectDatas())))
            ld->SetLightingData(n, ground.m_pNode, 0.0f);
        if (!hasSphere) position = ground.m_Point;
    }
    n->SetFlags(n->GetFlags() | NODE_COLLIDABLE);
    // The node is reset at the position and posed before the world root update. The node is then
    // reattached, and the collision volume is refreshed when MOVE_COL_VOLUME is set.
    ResetNode(position);
    SetPosAndRot(position, rot, 0);
    if (Node_Z* root = w->GetRoot()) root->Update();
    Node_ZHdl keep = m_Node;
    SetNodeObject(keep);
    if (m_MoveFlags & MOVE_COL_VOLUME) UpdateCollisionVolume(w, position, position, 0, 1);
}

// ---- Carrying --------------------------------------------------------------------------

void LodMove_Z::LinkCarrying(const Vec3f& pos, const Quat& rot)
{
    ObjectThrow_Z* carried = m_Carrying;
    if (!carried) return;
    Skel_Z* skel = dynamic_cast<Skel_Z*>(m_Skel.GetPtr());
    if (!skel) skel = SkelOfNode(m_Node);
    Mat4x4 hand;
    if (skel) skel->UpdateObject(m_Node);
    // Without a skeleton or a BONE_LINK bone, the carried object is dropped.
    if (!skel || !skel->GetLocalMatrix(BONE_LINK, hand)) {
        // NOTE: no hand to hold it: the object is dropped as any drop does it (message 65, its
        // shadow, volume and mirror modes back, the carrier's link cleared on both sides)
        // rather than lost without a word.
        SetCarrying(ObjectThrow_ZHdl(), 0.000001f);
        return;
    }
    const Vec3f tBone(hand.m[3][0], hand.m[3][1], hand.m[3][2]);
    Quat qBone(1.0f, 0.0f, 0.0f, 0.0f);
    skel->GetLocalRot(BONE_LINK, qBone);
    Mat4x4 m0;
    // m0 is the carrier's frame. The pick curve and poses are kept in this frame, so they follow
    // the carrier.
    m0.SetTRS(pos, rot, Vec3f(1.0f, 1.0f, 1.0f));
    Node_Z* cn = carried->GetNodeObject(0);
    if (!cn) return;
    // A negative carry time marks a fresh pick. It sends the pick messages, records the start pose
    // in the carrier frame and builds the curve, then sets the time to 0.
    if (m_fCarryTime < 0.0f) {
        ABC_Agent* own = GetAgentPtr();
        ABC_Agent* other = carried->GetAgentPtr();
        if (own && other) {
            other->Send(MOVE_MSG_PICK_CARRIER, own, NO_PARAM);
            own->Send(MOVE_MSG_PICK_OBJECT, other, NO_PARAM);
        }
        m_PickTarget = tBone;
        Mat4x4 inv;
        Inverse2(m0, inv);
        m_PickStart = inv * cn->GetWorldTranslation();
        Quat inverseRot = rot;
        inverseRot.SetInverse();
        m_PickStartRot = inverseRot * Quat(cn->GetRotInWorld());
        const Vec3f v = m_PickStartRot * Vec3f(0.0f, 0.0f, 1.0f);
        m_PickUprightRot = Yaw(Atan2(v.x, v.z));
        const Vec3f t0(0.0f, 3.0f, 0.0f), t1(0.0f, -2.0f, 0.0f);
        // These are cubic Hermite coefficients: p(0) = start, p(1) = target, the start tangent is
        // t0 (rising) and the end tangent is t1 (falling).
        m_PickCurve[0] = m_PickStart * 2.0f - m_PickTarget * 2.0f + t0 + t1;
        m_PickCurve[1] = m_PickTarget * 3.0f - m_PickStart * 3.0f - t0 * 2.0f - t1;
        m_PickCurve[2] = t0;
        m_PickCurve[3] = m_PickStart;
        m_fCarryTime = 0.0f;
        m_CarryState = 0;
    }
    const f32 timer = m_fCarryTime;
    // u goes from 0 to 1 over the first 0.3 of carry time; for example, a timer of 0.15 gives u =
    // 0.5. After that the object sits on the bone.
    const f32 u = (timer < 0.3f ? timer : 0.3f) / 0.3f;
    Vec3f p = tBone;
    if (timer < 0.3f) {
        p = ((m_PickCurve[0] * u + m_PickCurve[1]) * u + m_PickCurve[2]) * u + m_PickCurve[3];
        // Past u = 0.6, the curve is pulled toward where the bone has moved since the pick.
        if (u > 0.6f) p += (tBone - m_PickTarget) * (u - 0.6f);
    }
    // Objects of the throw class turn to the bone's rotation. Others turn to the upright yaw.
    Quat q = (carried->GetMoveFlags() & MOVE_THROW_CLASS) ? Slerp(m_PickStartRot, qBone, u)
                                                          : Slerp(m_PickStartRot, m_PickUprightRot, u);
    const Vec3f worldPos = m0 * p;
    const Quat worldRot = rot * q;
    carried->SetCurRot(worldRot);
    carried->SetLastRot(worldRot);
    cn->SetFromWorldTransRot(worldPos, worldRot);
    cn->Update();
    // Linking happens once, just after 0.3: the flag, the picked message and state 1.
    if (timer > 0.3f && !(carried->GetMoveFlags() & MOVE_CARRY_LINKED)) {
        carried->EnableFlag(MOVE_CARRY_LINKED);
        if (ABC_Agent* other = carried->GetAgentPtr())
            if (ABC_Agent* own = GetAgentPtr()) own->Send(MOVE_MSG_PICKED, other, NO_PARAM);
        m_CarryState = 1;
    }
    // A carried LodMove_Z that is itself carrying passes its new pose down the chain.
    if (carried->IsLodMove() && carried->GetCarrying().IsValid())
        static_cast<LodMove_Z*>(carried)->LinkCarrying(worldPos, worldRot);
}
