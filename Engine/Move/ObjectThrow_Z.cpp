/*
 * Drives a single thrown or carried object. UnLinkThrow copies the throw parameters from
 * ObjectMoveData_Z into the mover. After that, Update(dt) adds gravity to the stored speed and
 * counts down the live time, and the per-frame Update eases the node's rotation. UpdateCollision
 * sweeps the collision sphere along each step and bounces it off every contact, letting
 * UpdateObjectsMove damp the speed or end the flight; UpdateCollisionMsg turns those contacts into
 * messages for the thrower, the target and whatever was hit. SetCarrier and SetCarrying keep a
 * two-way carrier/carried link, saving the carried object's shadow, volume and mirror flags on
 * pickup and putting them back on drop, and DisableCollision/RestoreCollision take both linked
 * nodes out of collision around a step.
 */
#include "Move/ObjectThrow_Z.h"
#include "Agents/Agent_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Core/Sys_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include <cmath>

// Puts the throw parameters back to their defaults. Gravity is -9.8, which UnLinkThrow turns into
// a y acceleration. A ground bounce keeps 80% of the speed and a wall bounce 110%. The object
// comes to rest below speed 2. The live time is -1, which Update(dt) never counts down because it
// only counts positive values.
void ObjectMoveData_Z::Reset()
{
    static constexpr f32 kAim[7] = {0.0f, 5.0f, 5.0f, -1.3962634f, -1.3962634f, -1.0f, -1.0f};
    const Vec3f zero(0.0f, 0.0f, 0.0f);
    m_fGravity = -9.8f;
    m_fGroundFactor = 0.8f;
    m_fLiveTime = -1.0f;
    for (int i = 0; i < 7; ++i) m_fAim[i] = kAim[i];
    m_fWallFactor = 1.1f;
    m_fRestSpeed = 2.0f;
    m_AimFrom = zero;
    m_AimTo = zero;
    m_nAimIndex = -1;
    m_AimPoint = zero;
    m_fAimFactor = 1.0f;
    m_LaunchSpeed = zero;
    m_Thrower = ObjectMove_ZHdl();
    m_Target = ObjectMove_ZHdl();
}

namespace {

constexpr u64 THROW_MODES = 0x23E00;    // swept-sphere options, volumes, shadow, 0x20000
// Tested on the high 32 bits of the contact flags in UpdateCollisionMsg to tell agent contacts
// from scenery.
constexpr u32 HI_AGENT_CONTACT = 0x8000;
// Contacts with this high flag are treated as walls whatever their normal, and never relink the
// node when the object stops.
constexpr u32 HI_LOD_SPHERE = 0x800;
// A non-agent contact with this low bit set sends neither the scenery hit message nor the thrower
// scenery message.
constexpr u32 CLASS_DEPTH = 0x8;

ABC_Agent* AgentOf(ObjectMove_Z* m) { return m ? m->GetAgentPtr() : nullptr; }

Node_Z* NodeOf(ObjectMove_Z* m) { return m ? static_cast<Node_Z*>(m->GetNodeObject(0)) : nullptr; }

// Clears the collidable flag and records in NODE_COLLIDABLE_SAVED that it was set. A second call
// keeps the saved bit, since collidable is already off by then.
void SuspendNode(Node_Z* n)
{
    if (!n) return;
    u32 f = n->GetFlags();
    if (f & NODE_COLLIDABLE) f |= NODE_COLLIDABLE_SAVED;
    n->SetFlags(f & ~NODE_COLLIDABLE);
}

// Undoes SuspendNode: the node becomes collidable again only if the saved bit is set, and the
// saved bit is always cleared, so a node that was never collidable stays off.
void RestoreNode(Node_Z* n)
{
    if (!n) return;
    u32 f = n->GetFlags();
    if (f & NODE_COLLIDABLE_SAVED) f |= NODE_COLLIDABLE;
    n->SetFlags(f & ~NODE_COLLIDABLE_SAVED);
}

} // namespace

ObjectThrow_Z::ObjectThrow_Z() = default;

ObjectThrow_Z::~ObjectThrow_Z()
{
    m_Object = BaseObject_ZHdl();
    m_Skel = BaseObject_ZHdl();
    m_Target = ObjectMove_ZHdl();
    m_Thrower = ObjectMove_ZHdl();
    m_Carrying = ObjectThrow_ZHdl();
    m_Carrier = ObjectThrow_ZHdl();
}

void ObjectThrow_Z::Load(void** ppData) { ObjectMove_Z::Load(ppData); }

void ObjectThrow_Z::Init()
{
    ObjectMove_Z::Init();
    m_CarryState = 0;
    // Turns on the sweep, volume and shadow modes; Reset sets them again.
    m_MoveFlags |= THROW_MODES;
}

// Returns 0 at once if the base marking fails; otherwise marks every non-null object reached
// through the six held handles.
int ObjectThrow_Z::MarkHandles()
{
    if (!ObjectMove_Z::MarkHandles()) return 0;
    for (BaseObject_Z* o : {m_Object.GetPtr(), m_Skel.GetPtr(), m_Target.GetPtr(), m_Thrower.GetPtr(),
                            m_Carrying.GetPtr(), m_Carrier.GetPtr()})
        if (o) o->MarkHandles();
    return 1;
}

// Once the base has stored the node, both rotations are set to the node's current one, so the
// easing in the per-frame Update starts settled. m_Skel is filled only for a surface-link node
// whose data, or whose first LOD level, is a Skel_Z.
void ObjectThrow_Z::SetNodeObject(Node_ZHdl& node)
{
    ObjectMove_Z::SetNodeObject(node);
    Node_Z* n = m_Node;
    if (!n) return;
    m_CurRot = m_LastRot = n->GetRotation();
    // At 0.2, k in the per-frame Update is already 1, so no rotation easing runs until m_fRotTime
    // is lowered.
    m_fRotTime = 0.2f;
    m_Object = n->GetObject();
    m_Skel = BaseObject_ZHdl();
    if (n->GetFlags() & NODE_SURFACE_LINK) {
        ObjectDatas_Z* d = n->GetObjectDatas();
        if (LodData_Z* ld = dynamic_cast<LodData_Z*>(d)) d = ld->GetLevelData(0);
        if (Skel_Z* s = dynamic_cast<Skel_Z*>(d)) m_Skel = s->GetHandle();
    }
}

// Leaves any carrier first, so the carrier's link back to this object is undone before the base
// reset runs. It then ends thrown mode and collision-node tracking, makes the node collidable and
// visible again, and resets the skeleton's objects.
void ObjectThrow_Z::Reset()
{
    SetCarrier(ObjectThrow_ZHdl());
    ObjectMove_Z::Reset();
    // With thrown mode off, Update(dt) stops counting the live time until UnLinkThrow sets the
    // mode again.
    m_MoveFlags = (m_MoveFlags | THROW_MODES) & ~MOVE_THROWN;
    EndCollisionNode(1, 0);
    Node_Z* n = m_Node;
    if (n) {
        n->SetFlags(n->GetFlags() | NODE_COLLIDABLE);
        if (ObjectDatas_Z* d = n->GetObjectDatas()) d->UnHideObject(-1);
        m_CurRot = m_LastRot = n->GetRotation();
    }
    m_fRotTime = 0.2f;
    if (Skel_Z* s = dynamic_cast<Skel_Z*>(m_Skel.GetPtr())) s->ResetObjects();
    m_LastAccel = Vec3f(0.0f, 0.0f, 0.0f);
    m_CarryState = 0;
    m_Thrower = ObjectMove_ZHdl();
    m_Target = ObjectMove_ZHdl();
}

// After losing its father, the object has a ground factor of 0, so its first ground contact stops
// it in UpdateObjectsMove. It also gets no live time and the default wall and rest values.
void ObjectThrow_Z::FatherUnLinked(long obj)
{
    ObjectMove_Z::FatherUnLinked(obj);
    m_fGroundFactor = 0.0f;
    m_fLiveTime = -1.0f;
    m_fWallFactor = 1.1f;
    m_fRestSpeed = 2.0f;
}

// Also forgets thrower and target, so later contacts send no thrower or target messages.
void ObjectThrow_Z::Abort()
{
    ObjectMove_Z::Abort();
    m_Thrower = ObjectMove_ZHdl();
    m_Target = ObjectMove_ZHdl();
}

// ---- Flight ------------------------------------------------------------------------------

void ObjectThrow_Z::Update(f32 dt)
{
    // The live time counts down only while thrown and positive. The frame it drops below zero,
    // EndLiveTimeObject is called once, because the next frame fails the positive test.
    if ((m_MoveFlags & MOVE_THROWN) && m_fLiveTime > 0.0f) {
        m_fLiveTime -= dt;
        if (m_fLiveTime < 0.0f) EndLiveTimeObject();
    }
    // Only the speed is integrated here, using the acceleration that UnLinkThrow set from gravity.
    m_LastSpeed += m_LastAccel * dt;
}

// Launches the object from the throw data: copies its factors, live time, thrower and target, and
// sets the launch speed and a pure y gravity acceleration. Null data changes nothing.
void ObjectThrow_Z::UnLinkThrow(ObjectMoveData_Z* d)
{
    if (!d) return;
    m_Target = d->m_Target;
    m_Thrower = d->m_Thrower;
    m_fGroundFactor = d->m_fGroundFactor;
    m_fLiveTime = d->m_fLiveTime;
    m_fWallFactor = d->m_fWallFactor;
    m_fRestSpeed = d->m_fRestSpeed;
    m_MoveFlags |= MOVE_THROWN;
    m_LastSpeed = d->m_LaunchSpeed;
    m_LastAccel = Vec3f(0.0f, d->m_fGravity, 0.0f);
    // While this owner handle is valid, UpdateObjectsMove still reflects the speed on each contact
    // but never stops the object.
    m_OwnerNoCollision = d->m_Thrower;
    // Drops any carrier, which also clears that carrier's link back to this object.
    SetCarrier(ObjectThrow_ZHdl());
    EndCollisionNode(1, 0);
}

// Sets the node's position, then slerps from m_CurRot towards m_LastRot by k = min(m_fRotTime,
// 0.2) / 0.2. Example: at m_fRotTime 0.05, k is 0.25, so a quarter of the remaining angle is
// covered. The result becomes the new m_CurRot, so the approach compounds from frame to frame.
void ObjectThrow_Z::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, f32 dt, s32)
{
    SetPos(newPos, 0);
    const f32 k = (m_fRotTime < 0.2f ? m_fRotTime : 0.2f) / 0.2f;
    // Once 0.2 seconds have built up, this method no longer touches the rotation.
    if (k >= 1.0f) return;
    f32 c = m_CurRot.w * m_LastRot.w + m_CurRot.x * m_LastRot.x + m_CurRot.y * m_LastRot.y + m_CurRot.z * m_LastRot.z;
    // Clamped so acos gets a valid argument despite rounding in the dot product.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    // A negative dot product puts the quaternions in opposite hemispheres; negating m_LastRot
    // gives the same rotation by the shorter arc.
    if (c < 0.0f) {
        m_LastRot = Quat(-m_LastRot.w, -m_LastRot.x, -m_LastRot.y, -m_LastRot.z);
        c = -c;
    }
    const f32 theta = f32(std::acos(double(c)));
    Quat q = m_LastRot;
    // Identical rotations give theta 0 and sin(theta) 0, so the division is skipped and q keeps
    // m_LastRot.
    if (theta != 0.0f) {
        const f32 a = f32(std::sin(double((1.0f - k) * theta))), b = f32(std::sin(double(k * theta)));
        const f32 s = f32(std::sin(double(theta)));
        q = Quat((m_CurRot.w * a + m_LastRot.w * b) / s, (m_CurRot.x * a + m_LastRot.x * b) / s,
                 (m_CurRot.y * a + m_LastRot.y * b) / s, (m_CurRot.z * a + m_LastRot.z * b) / s);
    }
    q.Normalize();
    m_CurRot = q;
    if (Node_Z* n = m_Node) {
        n->SetRotation(q);
        n->Changed();
    }
    m_fRotTime += dt;
}

// ---- Carrying ----------------------------------------------------------------------------

void ObjectThrow_Z::SetCarrier(ObjectThrow_ZHdl carrier)
{
    // m_Carrier is cleared before the old carrier's SetCarrying runs. That call only calls back
    // into SetCarrier when this object's carrier is still itself, so clearing first prevents the
    // callback.
    if (m_Carrier.IsValid()) {
        ObjectThrow_ZHdl old = m_Carrier;
        m_Carrier = ObjectThrow_ZHdl();
        if (ObjectThrow_Z* o = old) o->SetCarrying(ObjectThrow_ZHdl(), 0.000001f);
    }
    // Being carried zeroes speed and acceleration and ends thrown mode, so the object no longer
    // flies on its own.
    if (carrier.IsValid()) {
        m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f);
        m_LastAccel = Vec3f(0.0f, 0.0f, 0.0f);
        m_MoveFlags &= ~MOVE_THROWN;
    }
    m_MoveFlags &= ~MOVE_CARRY_LINKED;
    m_Carrier = carrier;
}

void ObjectThrow_Z::SetCarrying(ObjectThrow_ZHdl object, f32 t)
{
    // Dropping the current object sends MOVE_MSG_DROPPED to its agent and rebuilds its shadow,
    // volume and mirror bits from the saved copies taken at pickup. It also clears the
    // no-collision owner, both in that owner and in this object.
    if (ObjectThrow_Z* old = m_Carrying) {
        ObjectThrow_ZHdl keep = m_Carrying;
        m_Carrying = ObjectThrow_ZHdl();
        m_CarryState = 0;
        if (ABC_Agent* from = AgentOf(old)) from->Send(MOVE_MSG_DROPPED, GetAgentPtr(), NO_PARAM);
        // Example: a dropped object with the saved shadow bit but no saved mirror bit ends with
        // shadow on and mirror off, whatever those live bits were while it was carried.
        u64 f = old->GetMoveFlags() & ~(MOVE_SHADOW | MOVE_COL_VOLUME | MOVE_MIRROR);
        if (f & MOVE_SAVED_SHADOW) f |= MOVE_SHADOW;
        if (f & MOVE_SAVED_VOLUME) f |= MOVE_COL_VOLUME;
        if (f & MOVE_SAVED_MIRROR) f |= MOVE_MIRROR;
        old->DisableFlag(~0ull, 0);
        old->EnableFlag(f, 0);
        if (ObjectMove_Z* owner = m_OwnerNoCollision) {
            owner->SetOwnerNoCollision(ObjectMove_ZHdl());
            m_OwnerNoCollision = ObjectMove_ZHdl();
        }
        // Its carrier handle is this one's: cleared without calling back.
        if (old->m_Carrier.GetPtr() == this) old->SetCarrier(ObjectThrow_ZHdl());
    }
    // On pickup, an object whose node's father links on contact is first moved under the node's
    // root. Its live shadow, volume and mirror bits are then copied into the saved bits for the
    // later drop.
    if (ObjectThrow_Z* o = object) {
        Node_Z* n = NodeOf(o);
        Node_Z* father = n ? static_cast<Node_Z*>(n->GetFather()) : nullptr;
        if (father && (father->GetFlags() & NODE_LINK_ON_CONTACT)) {
            Node_ZHdl root = n->GetRoot();
            ChangeLink(o->GetNodeObject(0), root, 1);
        }
        u64 f = o->GetMoveFlags() & ~(MOVE_SAVED_SHADOW | MOVE_SAVED_MIRROR | MOVE_SAVED_VOLUME);
        if (f & MOVE_SHADOW) f |= MOVE_SAVED_SHADOW;
        if (f & MOVE_COL_VOLUME) f |= MOVE_SAVED_VOLUME;
        if (f & MOVE_MIRROR) f |= MOVE_SAVED_MIRROR;
        o->DisableFlag(~0ull, 0);
        o->EnableFlag(f, 0);
        // Registers this object as the carrier; that SetCarrier call zeroes the carried object's
        // motion.
        o->SetCarrier(ObjectThrow_ZHdl(GetHandle()));
        // The carry time starts at -t, and DisableCollision adds each step's dt while something is
        // carried, so it crosses zero t seconds after pickup.
        m_fCarryTime = -t;
        m_CarryState = 0;
    }
    // Stored only after the old object's link is undone, so passing a null handle simply drops.
    m_Carrying = object;
}

// For the length of a collision step, the carrier's and the carried object's nodes stop being
// collidable so this object's sweep cannot hit them; RestoreCollision must follow to give them
// back.
void ObjectThrow_Z::DisableCollision(f32 dt, s32 obj)
{
    ObjectMove_Z::DisableCollision(dt, obj);
    SuspendNode(NodeOf(m_Carrier));
    SuspendNode(NodeOf(m_Carrying));
    if (m_Carrying.IsValid()) m_fCarryTime += dt;
}

void ObjectThrow_Z::RestoreCollision(s32 obj)
{
    ObjectMove_Z::RestoreCollision(obj);
    RestoreNode(NodeOf(m_Carrier));
    RestoreNode(NodeOf(m_Carrying));
}

// ---- Swept-sphere collision --------------------------------------------------------------

void ObjectThrow_Z::UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& front,
                                    f32 dt, s32 obj)
{
    // Without either sweep mode, no sphere is swept and the step is accepted as given.
    if (!(m_MoveFlags & (MOVE_SWEEP_LOD | MOVE_SWEEP_400))) {
        EndUpdateCollision(world, pos, newPos, newPos, dt, obj);
        return;
    }
    Sphere_Z sphere;
    // Without a collision sphere the method returns before EndUpdateCollision runs.
    if (!GetSphere(sphere, MOVE_SPHERE_COLLISION, obj)) return;
    // The sphere is kept relative to the position, so adding offset to any candidate position
    // gives the sphere centre there.
    const Vec3f offset = sphere.m_Center - pos;
    const Sphere_Z relative(offset, sphere.m_Radius);
    // The first UpdateCollisionNode pass returns a displacement that shifts both the start and the
    // target of the step before the sweep.
    const Vec3f depl = UpdateCollisionNode(world, pos, relative, front, aim, obj, 1);
    SetNodeDepl(depl, dt, obj);
    Vec3f start = pos + depl;
    newPos += depl;
    f32 remaining = (newPos - start).GetNorm();
    if (remaining > 0.0f && world) {
        const f32 limit = GetSlopeLimit();
        Vec3f d = (newPos - start) * (1.0f / remaining);
        // Extra include bits are added for each sweep mode; without MOVE_SWEEP_LOD, further high
        // bits are excluded as well.
        u64 include = ColFlagHigh(0x1E0) | 0x2;
        if (m_MoveFlags & MOVE_SWEEP_EDGES) include |= ColFlagHigh(0x4);
        if (m_MoveFlags & MOVE_SWEEP_LOD) include |= ColFlagHigh(0x8E00);
        u64 exclude = 0x8;
        if (!(m_MoveFlags & MOVE_SWEEP_LOD)) exclude |= ColFlagHigh(0xF000);
        Vec3f end = newPos;
        // Each pass moves start to the contact, so the loop ends; the bound guards a sweep
        // that keeps meeting contacts without losing length.
        for (int pass = 0; pass < 16; ++pass) {
            ColLineResult_Z hit;
            if (!world->GetCollisionMovingSphere(start + offset, end + offset, sphere.m_Radius, hit, include, exclude,
                                                 NODE_COLLIDABLE, NODE_NOT_DRAWN) ||
                remaining <= 0.0f)
                break;
            const Vec3f n = hit.m_Normal;
            // The normal's y against the slope limit classifies the contact. Example: with a limit
            // of 0.7, a normal y of 0.9 is ground, -0.9 is ceiling and 0.5 is wall.
            if (n.y < -limit) EnableFlag(MOVE_CONTACT_CEILING, obj);
            else if (n.y > limit) EnableFlag(MOVE_CONTACT_GROUND, obj);
            else EnableFlag(MOVE_CONTACT_WALL, obj);
            // The object is placed at the contact and pushed 0.01 along the normal, so the next
            // sweep does not start already touching the same surface.
            newPos = hit.m_Point - offset + n * 0.01f;
            UpdateCollisionLineFlag(hit, newPos, obj);
            // When UpdateObjectsMove stops the object, the sweep ends at this contact.
            if (UpdateObjectsMove(hit, d, newPos, obj)) break;
            remaining -= (newPos - start).GetNorm();
            const f32 dn = d * n;
            // The direction is mirrored only if it points into the surface; the rest of the length
            // then continues from the contact.
            if (dn < 0.0f) d = d - n * (2.0f * dn);
            start = newPos;
            end = newPos + d * remaining;
        }
    }
    // The second UpdateCollisionNode pass runs at the final position.
    UpdateCollisionNode(world, newPos, relative, front, aim, obj, 0);
    // EndUpdateCollision receives the displaced start pos + depl, not the original position.
    EndUpdateCollision(world, pos, pos + depl, newPos, dt, obj);
}

// Bounces the stored speed rather than the sweep direction: the speed is mirrored when it heads
// into the surface, then scaled by the wall or ground factor. Returns 1 only when the flight ends,
// after Abort. When the hit is scenery (not a LOD sphere) and the move is not a LOD move, the node
// is also relinked under the node that was hit.
char ObjectThrow_Z::UpdateObjectsMove(const ColLineResult_Z& hit, Vec3f&, Vec3f&, s32)
{
    Vec3f& v = m_LastSpeed;
    const f32 s = v.GetNorm();
    const Vec3f n = hit.m_Normal;
    const f32 vn = v * n;
    if (vn < 0.0f) v = v - n * (2.0f * vn);
    bool stop;
    // A normal y below 0.707 (steeper than about 45 degrees) counts as a wall, and so does any
    // LOD-sphere contact.
    if (n.y < 0.707f || (hit.GetHighFlags() & HI_LOD_SPHERE)) {
        v *= m_fWallFactor;
        if (m_OwnerNoCollision.IsValid()) return 0;
        stop = m_fWallFactor == 0.0f;
    } else {
        // With an owner, a ground bounce keeps its full mirrored speed, whereas in the wall branch
        // the factor has already been applied.
        if (m_OwnerNoCollision.IsValid()) return 0;
        v *= m_fGroundFactor;
        // Example: with rest speed 2 and ground factor 0.8, a hit at speed 1.5 stops the object,
        // while a hit at speed 3 bounces on at 2.4.
        stop = s < m_fRestSpeed || m_fGroundFactor == 0.0f;
    }
    if (!stop) return 0;
    Abort();
    if (!IsLodMove() && !(hit.GetHighFlags() & HI_LOD_SPHERE) && hit.m_pNode) ChangeLink(m_Node, hit.m_pNode, 0);
    return 1;
}

// Keeps the latest contact normal in m_LastNormal, after the base has updated its contact flags.
char ObjectThrow_Z::UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj)
{
    const char r = ObjectMove_Z::UpdateCollisionLineFlag(hit, pos, obj);
    m_LastNormal = hit.m_Normal;
    return r;
}

// Agent contacts choose the agent-hit message pair; non-agent contacts without CLASS_DEPTH choose
// the scenery pair; all others choose neither. A hit node with an agent receives the
// active/passive contact and hit messages, while without one the hit message goes back to the own
// agent. The thrower then hears its message, and hitting the target notifies the target and the
// thrower.
void ObjectThrow_Z::UpdateCollisionMsg(Node_Z* node, const Vec3f& point, u64 flags, s32)
{
    ABC_Agent* own = GetAgentPtr();
    // Without an own agent, nothing is recorded or sent.
    if (!own) return;
    const ObjectMoveCollData_Z data{point, flags, m_LastSpeed};
    SetCollideData(data, 0);
    ABC_Agent* thrower = AgentOf(m_Thrower);
    ABC_Agent* target = AgentOf(m_Target);
    int hitMsg = 0, throwerMsg = 0;
    if (u32(flags >> 32) & HI_AGENT_CONTACT) {
        hitMsg = MOVE_MSG_HIT_AGENT;
        throwerMsg = MOVE_MSG_THROWER_AGENT;
    } else if (!(u32(flags) & CLASS_DEPTH)) {
        hitMsg = MOVE_MSG_HIT_SCENERY;
        throwerMsg = MOVE_MSG_THROWER_SCENERY;
    }
    Agent_Z* other = node ? dynamic_cast<Agent_Z*>(node->GetAgent().GetPtr()) : nullptr;
    f32 p = NO_PARAM;
    // If the hit agent is flagged for collision messages and has a mover, that mover stores the
    // same collision data, and the index it returns becomes the message parameter p.
    if (other && other->HasFlags(AGENT_FLAG_COLLISION_MSG)) {
        MovingAgent_Z* ma = dynamic_cast<MovingAgent_Z*>(other);
        if (ObjectMove_Z* om = ma ? static_cast<ObjectMove_Z*>(ma->GetObjectMove()) : nullptr)
            p = f32(om->SetCollideData(Node_ZHdl(node->GetHandle()), data));
    }
    if (other) {
        int id = 0;
        Agent_Z* ownAgent = dynamic_cast<Agent_Z*>(own);
        // The active contact message is sent from the thrower when there is one, so the hit agent
        // sees the thrower as the sender.
        if (ownAgent && ownAgent->GetCollisionMessageContactActive(id)) (thrower ? thrower : own)->Send(id, other, p);
        if (other->GetCollisionMessageContactPassive(id)) other->Send(id, own, p);
        if (hitMsg) other->Send(hitMsg, own, p);
        const u32 nf = node->GetFlags();
        // If the hit node belongs to a sequence that was not aborted, the own agent sends
        // MOVE_MSG_SEQUENCED to the hit agent.
        if ((nf & MOVE_NODE_SEQUENCED) && !(nf & MOVE_NODE_SEQUENCE_ABORTED)) own->Send(MOVE_MSG_SEQUENCED, other, p);
        if (target && target == other) {
            target->Send(MOVE_MSG_TARGET_AGENT, own, NO_PARAM);
            if (thrower) target->Send(MOVE_MSG_TARGET_AGENT, thrower, NO_PARAM);
        }
    } else if (hitMsg) {
        own->Send(hitMsg, own, p);
    }
    if (thrower && throwerMsg) own->Send(throwerMsg, thrower, p);
    // Hitting the target also sends MOVE_MSG_TARGET_MOVER from this mover to its own agent and to
    // the thrower.
    if (target && target == other) {
        Send(MOVE_MSG_TARGET_MOVER, own, p);
        if (thrower) Send(MOVE_MSG_TARGET_MOVER, thrower, p);
    }
}

// After the base runs, a mover with MOVE_REPORT_FREE tests its collision sphere at the new
// position. Once nothing overlaps, it clears the flag and sends MOVE_MSG_FREE once, with the
// object index as parameter. The collectable and carrying checks follow when their flags are set.
void ObjectThrow_Z::EndUpdateCollision(World_Z* world, const Vec3f& pos, const Vec3f& start, const Vec3f& newPos,
                                       f32 dt, s32 obj)
{
    ObjectMove_Z::EndUpdateCollision(world, pos, start, newPos, dt, obj);
    if ((m_MoveFlags & MOVE_REPORT_FREE) && world) {
        Sphere_Z s;
        if (GetSphere(s, MOVE_SPHERE_COLLISION, obj)) {
            // The sphere was taken at pos, so it is shifted by the step to test where the object
            // is now.
            s.m_Center += newPos - pos;
            ColSphereResultArray_Z contacts;
            if (!world->GetCollisionSphere(s, contacts, 0x00008E0400000002ull, 0x8, NODE_COLLIDABLE, NODE_NOT_DRAWN)) {
                m_MoveFlags &= ~MOVE_REPORT_FREE;
                SendTo(this, GetAgentPtr(), MOVE_MSG_FREE, f32(obj));
            }
        }
    }
    if (m_MoveFlags & MOVE_COLLECTABLES) UpdateCollisionCollectable(world, pos, newPos);
    if (m_MoveFlags & MOVE_CHECK_CARRYING) UpdateCollisionCarrying(world, pos, start);
}
