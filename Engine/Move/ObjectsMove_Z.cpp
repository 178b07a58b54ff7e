/*
 * Moves many objects with one mover. Each object is an ObjectMove record in m_Records, and a bit
 * in m_Live marks which slots are in use. The starting-pose and collision-data arrays are kept at
 * the same size as the records. Update(dt) integrates each live record's speed and live time,
 * ComputeNewPos steps it, and UpdateCollision sweeps its sphere with bounces decided by
 * UpdateObjectsMove. UpdateCollisionMsg and ProbeShadow then send contact messages and place
 * shadows. Add reuses free slots, FreeSlot releases them, and GetFirstObject/GetNextObject walk
 * the live ones.
 */
#include "Move/ObjectsMove_Z.h"
#include "Agents/Agent_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/LodData_Z.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/World_Z.h"

namespace {

constexpr u64 KIND_FLAGS = 0x2e02;              // several objects, sweep options, shadow
constexpr u64 FRAME_BITS = MOVE_FRAME_BITS_LOW | ~(MOVE_MODE_HIGH_BITS | 0xFFFFFFFFull);
constexpr u64 SWEEP_SCENERY_INCLUDE = 0x000001E400000002ull;
constexpr u64 SWEEP_VOLUME_INCLUDE = 0x00008E0000000000ull;
constexpr u64 SWEEP_EXCLUDE_VOLUMES = 0x8;
constexpr u64 SWEEP_EXCLUDE = 0x0000F00000000008ull;
constexpr u64 SHADOW_INCLUDE = 0x2;
constexpr u64 SHADOW_EXCLUDE = 0x0000876400000008ull;
constexpr u32 HI_AGENT_CONTACT = 0x8000;
constexpr u32 DATAFLAG_MIRROR = DATAFLAG_LOD;  // drawn mirrored in the ground
constexpr u32 CLASS_REFLECTIVE = 0x100;
// Total depth below the probe top that ProbeShadow searches.
constexpr f32 SHADOW_SEARCH = 10.0f;
constexpr f32 BELOW_SHADOW_SEARCH = 9.999999f;  // the largest f32 below 10

// Null when the handle does not hold an Agent_Z.
Agent_Z* AgentOfHdl(const BaseObject_ZHdl& h) { return dynamic_cast<Agent_Z*>(h.GetPtr()); }
Agent_Z* AgentOfMover(ObjectMove_Z* m) { return m ? AgentOfHdl(m->GetAgent()) : nullptr; }

// Sends only when both ends exist, so messages to a missing thrower, target or agent are skipped.
void SendMsg(BaseObject_Z* sender, ABC_Agent* receiver, int id, f32 param)
{
    if (sender && receiver) sender->Send(id, receiver, param);
}

} // namespace

// Empties a record for reuse: zero motion, no live time, and a shadow height of -1, which
// ProbeShadow turns into a first probe 2 units long.
void ObjectMove::SetDefault()
{
    m_Speed = Vec3f(0.0f, 0.0f, 0.0f);
    m_Accel = Vec3f(0.0f, 0.0f, 0.0f);
    m_fLiveTime = -1.0f;
    m_fGroundFactor = 0.0f;
    m_fShadowHeight = -1.0f;
    m_Node = Node_ZHdl();
    m_Thrower = ObjectMove_ZHdl();
    m_OwnerNoCollision = ObjectMove_ZHdl();
    m_Target = ObjectMove_ZHdl();
    m_pLinkNode = nullptr;
}

// The kind flags from the start: movers made by their agents are used without an Init.
ObjectsMove_Z::ObjectsMove_Z() { m_MoveFlags |= KIND_FLAGS; }

// Objects taken from a bank are handed back through the base removal, and the bank is freed before
// the arrays are flushed.
ObjectsMove_Z::~ObjectsMove_Z()
{
    if (m_nObjectBank >= 0 && gData.m_pObjectBankManager) {
        for (s32 i = GetFirstObject(); i >= 0; i = GetNextObject(i)) ObjectsMove_Z::RemoveObjectMove(i);
        if (CoreHooks_Z::FreeBank) CoreHooks_Z::FreeBank(m_nObjectBank);
    }
    m_Records.Flush();
    m_Spare = BaseObject_ZHdl();
}

void ObjectsMove_Z::Load(void** ppData) { ObjectMove_Z::Load(ppData); }

void ObjectsMove_Z::Init()
{
    ObjectMove_Z::Init();
    m_Game = BaseObject_ZHdl();
    m_Spare = BaseObject_ZHdl();
    m_nObjectBank = -1;
    m_nSceneryMsg = 0;
    m_nTargetMsg = MOVE_MSG_TARGET_AGENT;
    m_nTargetSceneryMsg = MOVE_MSG_TARGET_MOVER;
    m_nThrowerHitMsg = 0;
    m_nVictimHitMsg = 0;
    m_MoveFlags |= KIND_FLAGS;
}

// Every slot is walked, live or not; freed slots hold empty handles after SetDefault.
int ObjectsMove_Z::MarkHandles()
{
    if (!ObjectMove_Z::MarkHandles()) return 0;
    for (s32 i = 0; i < m_Records.GetSize(); ++i) {
        ObjectMove& r = m_Records[i];
        for (BaseObject_Z* o : {static_cast<BaseObject_Z*>(r.m_Node.GetPtr()), static_cast<BaseObject_Z*>(r.m_Thrower.GetPtr()),
                                static_cast<BaseObject_Z*>(r.m_OwnerNoCollision.GetPtr()),
                                static_cast<BaseObject_Z*>(r.m_Target.GetPtr())})
            if (o) o->MarkHandles();
    }
    if (BaseObject_Z* s = m_Spare) s->MarkHandles();
    return 1;
}

// Out-of-range indices get a freshly reset scratch record, so writes to it are lost and reads see
// defaults.
ObjectMove& ObjectsMove_Z::Rec(s32 i)
{
    if (i >= 0 && i < m_Records.GetSize()) return m_Records[i];
    m_Scratch = ObjectMove();
    return m_Scratch;
}

// ---- The record store ----------------------------------------------------------------------

void ObjectsMove_Z::SetNodeObjectNb(s32 n)
{
    if (n < 0) n = 0;
    m_Records.SetSize(n);
    if (n) {
        // Growing clears the new bits, so added slots start free.
        m_Live.SetSize(n);
        if (m_nSlots < n) m_Live.ClearBitRange(m_nSlots, n - 1);
    } else {
        m_Live.SetSize(0);
    }
    // Slots that went count no more.
    m_nLive = 0;
    // Example: shrinking from 5 slots with 0, 2 and 4 live down to 3 leaves a live count of 2.
    for (s32 i = 0; i < n && i < m_nSlots; ++i) m_nLive += m_Live.GetBit(i) ? 1 : 0;
    m_nSlots = n;
    m_StartTrans.SetSize(n);
    m_StartRot.SetSize(n);
    m_StartScale.SetSize(n);
    m_StartFather.SetSize(n);
    m_CollideData.SetSize(n);
}

s32 ObjectsMove_Z::Add(const ObjectMove& record)
{
    // The record may be one of ours: keep a copy before the store can move.
    const ObjectMove keep(record);
    // Searches for the first clear bit, i.e. the lowest free slot; a result outside m_nSlots means
    // there is none, and a slot is appended.
    s32 i = m_nSlots ? m_Live.FindFirstBit(0, 0) : -1;
    if (i < 0 || i >= m_nSlots) {
        // NOTE: a slot beyond the sized count gets its entries in every per-object array
        // (the subclasses' too), not only a record.
        i = m_nSlots;
        SetNodeObjectNb(m_nSlots + 1);
    }
    m_Records[i] = keep;
    m_Live.SetBit(i);
    ++m_nLive;
    return i;
}

// Acts only when IsObject(i) holds. The record is emptied, its bit cleared and the live count
// lowered.
void ObjectsMove_Z::FreeSlot(s32 i)
{
    if (!IsObject(i)) return;
    m_Records[i].SetDefault();
    m_Live.ClearBit(i);
    --m_nLive;
}

s32 ObjectsMove_Z::GetFirstObject()
{
    if (!m_nSlots) return -1;
    const s32 i = m_Live.FindFirstBit(1, 0);
    return i >= 0 && i < m_nSlots ? i : -1;
}

s32 ObjectsMove_Z::GetNextObject(s32 i)
{
    // i = -1 behaves like GetFirstObject. The search starts after i, so freeing slot i during a
    // walk does not break the walk.
    if (i < -1 || i + 1 >= m_nSlots) return -1;
    const s32 k = m_Live.FindFirstBit(1, i + 1);
    return k >= 0 && k < m_nSlots ? k : -1;
}

// Linear search over live slots for the record holding this node; -1 when there is none.
s32 ObjectsMove_Z::GetNodeObjectId(const Node_ZHdl& node)
{
    Node_Z* n = node;
    if (!n) return -1;
    for (s32 i = GetFirstObject(); i >= 0; i = GetNextObject(i))
        if (m_Records[i].m_Node.GetPtr() == n) return i;
    return -1;
}

// Without an object bank the slot stays live. With one, the node and its data go to the bank hook
// when it is set, and the slot is freed.
void ObjectsMove_Z::RemoveObjectMove(s32 i)
{
    if (m_nObjectBank < 0) return;
    if (CoreHooks_Z::FreeBankObject && IsObject(i)) {
        BaseObject_ZHdl node = m_Records[i].m_Node;
        BaseObject_ZHdl data;
        if (Node_Z* n = m_Records[i].m_Node) data = n->GetObjectDatas();
        CoreHooks_Z::FreeBankObject(m_nObjectBank, node, data);
    }
    FreeSlot(i);
}

void ObjectsMove_Z::Reset()
{
    // NOTE: each live index is visited once: a removal that keeps its slot (no bank and no
    // removal of a subclass) would otherwise hold the reset in an endless loop.
    for (s32 i = GetFirstObject(); i >= 0; i = GetNextObject(i)) RemoveObjectMove(i);
}

// ---- Heartbeat and the driver's pipeline ----------------------------------------------------

void ObjectsMove_Z::Update(f32 dt)
{
    // CheckObjectMove can skip an object. Otherwise the acceleration is integrated, and a
    // non-negative live time is counted down; when it drops below zero, the no-collision owner is
    // cleared before EndLiveTimeObject runs.
    for (s32 i = GetFirstObject(); i >= 0; i = GetNextObject(i)) {
        if (!CheckObjectMove(i, dt)) continue;
        ObjectMove& r = m_Records[i];
        r.m_Speed += r.m_Accel * dt;
        if (r.m_fLiveTime >= 0.0f) {
            r.m_fLiveTime -= dt;
            if (r.m_fLiveTime < 0.0f) {
                r.m_OwnerNoCollision = ObjectMove_ZHdl();
                EndLiveTimeObject(i);
            }
        }
    }
}

void ObjectsMove_Z::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, f32, s32 i) { SetPos(newPos, i); }

// Clears the per-frame bits and takes a straight step; e.g. speed (0, -4, 0) and dt 0.5 move the
// object 2 down. dir is set to the new position.
void ObjectsMove_Z::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, f32 dt, s32 i)
{
    ObjectMove& r = Rec(i);
    r.m_MoveFlags &= ~FRAME_BITS;
    newPos = pos + r.m_Speed * dt;
    dir = newPos;
}

// Same saving scheme as GiveBack reverses: collidable is cleared and remembered in the saved bit.
void ObjectsMove_Z::SetAside(Node_Z* n)
{
    if (!n) return;
    u32 f = n->GetFlags();
    if (f & NODE_COLLIDABLE) f |= NODE_COLLIDABLE_SAVED;
    n->SetFlags(f & ~NODE_COLLIDABLE);
}

void ObjectsMove_Z::GiveBack(Node_Z* n)
{
    if (!n) return;
    u32 f = n->GetFlags();
    if (f & NODE_COLLIDABLE_SAVED) f |= NODE_COLLIDABLE;
    n->SetFlags(f & ~NODE_COLLIDABLE_SAVED);
}

// The no-collision owner's node is set aside for this object's step.
void ObjectsMove_Z::DisableCollision(f32 dt, s32 i)
{
    ObjectMove_Z::DisableCollision(dt, i);
    if (ObjectMove_Z* o = Rec(i).m_OwnerNoCollision) SetAside(o->GetNodeObject(0));
}

void ObjectsMove_Z::RestoreCollision(s32 i)
{
    ObjectMove_Z::RestoreCollision(i);
    if (ObjectMove_Z* o = Rec(i).m_OwnerNoCollision) GiveBack(o->GetNodeObject(0));
}

// The thrower's node is out of collision only during the base's dynamic check, so the object
// cannot hit whoever threw it there.
void ObjectsMove_Z::UpdateCollisionDynamic(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 i)
{
    ObjectMove_Z* thrower = Rec(i).m_Thrower;
    Node_Z* tn = thrower ? static_cast<Node_Z*>(thrower->GetNodeObject(0)) : nullptr;
    SetAside(tn);
    ObjectMove_Z::UpdateCollisionDynamic(world, pos, newPos, i);
    GiveBack(tn);
}

void ObjectsMove_Z::UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& target, Vec3f& dir,
                                    f32 dt, s32 i)
{
    const u64 flags = GetFlag(i);
    // Objects kept on the ground use the base collision and skip the sweep.
    if (flags & MOVE_KEEP_ON_GROUND) {
        ObjectMove_Z::UpdateCollision(world, pos, newPos, target, dir, dt, i);
        return;
    }
    Sphere_Z sphere;
    // Without a sweep mode or a collision sphere, the step is accepted as given.
    if (!(flags & (MOVE_SWEEP_400 | MOVE_SWEEP_LOD)) || !GetSphere(sphere, MOVE_SPHERE_COLLISION, i)) {
        EndUpdateCollision(world, pos, pos, newPos, dt, i);
        return;
    }
    const Vec3f offset = sphere.m_Center - pos;
    const Sphere_Z relative(offset, sphere.m_Radius);
    const Vec3f disp = UpdateCollisionNode(world, pos, relative, dir, target, i, 1);
    Vec3f base = pos + disp;
    const Vec3f start = base;
    newPos += disp;
    const Vec3f delta = newPos - base;
    f32 remaining = delta.GetNorm();
    // A zero-length step returns without EndUpdateCollision or the second UpdateCollisionNode
    // pass.
    if (remaining == 0.0f) return;
    Vec3f heading = delta * (1.0f / remaining);
    const f32 limit = GetSlopeLimit();
    // The scenery filters apply only with MOVE_SWEEP_400; MOVE_SWEEP_LOD adds the volume bits and
    // replaces the exclusion.
    u64 include = (flags & MOVE_SWEEP_400) ? SWEEP_SCENERY_INCLUDE : 0;
    u64 exclude = SWEEP_EXCLUDE;
    if (flags & MOVE_SWEEP_LOD) {
        include |= SWEEP_VOLUME_INCLUDE;
        exclude = SWEEP_EXCLUDE_VOLUMES;
    }
    Vec3f end = newPos;
    // NOTE: a frame meets at most MAX_SWEEP_CONTACTS contacts; the object stays at the last.
    for (s32 contact = 0; world && contact < MAX_SWEEP_CONTACTS && remaining > 0.0f; ++contact) {
        ColLineResult_Z hit;
        if (!world->GetCollisionMovingSphere(base + offset, end + offset, sphere.m_Radius, hit, include, exclude,
                                             NODE_COLLIDABLE, NODE_NOT_DRAWN))
            break;
        const Vec3f n = hit.m_Normal;
        if (n.y < -limit) EnableFlag(MOVE_CONTACT_CEILING, i);
        else if (n.y > limit) EnableFlag(MOVE_CONTACT_GROUND, i);
        else EnableFlag(MOVE_CONTACT_WALL, i);
        newPos = hit.m_Point - offset + n * 0.01f;
        UpdateCollisionLineFlag(hit, newPos, i);
        if (UpdateObjectsMove(hit, heading, newPos, i)) break;
        remaining -= (newPos - base).GetNorm();
        base = newPos;
        // The heading is mirrored about the contact normal on every contact, whichever way it
        // points.
        heading = heading - n * (2.0f * (heading * n));
        end = newPos + heading * remaining;
    }
    // A contact may have removed the object (the default UpdateObjectsMove does), so a freed slot
    // stops here before any end-of-step work.
    if (!IsObject(i)) return;
    EndUpdateCollision(world, pos, start, newPos, dt, i);
    UpdateCollisionNode(world, newPos, relative, dir, target, i, 0);
}

// By default, any contact removes the object and ends its sweep.
u8 ObjectsMove_Z::UpdateObjectsMove(const ColLineResult_Z&, Vec3f&, Vec3f&, s32 i)
{
    RemoveObjectMove(i);
    return 1;
}

// ---- Messages -------------------------------------------------------------------------------

s32 ObjectsMove_Z::SetCollideData(const Node_ZHdl& node, const ObjectMoveCollData_Z& data)
{
    // Stores the data for the node's record and returns its index, or -1 when the node has none;
    // UpdateCollisionMsg uses the index as a message parameter.
    const s32 i = GetNodeObjectId(node);
    if (i >= 0) ObjectMove_Z::SetCollideData(data, i);
    return i;
}

void ObjectsMove_Z::UpdateCollisionMsg(Node_Z* hitNode, const Vec3f& point, u64 flags, s32 i)
{
    ObjectMove& r = Rec(i);
    const ObjectMoveCollData_Z data{point, flags, r.m_Speed};
    ObjectMove_Z::SetCollideData(data, i);
    ObjectMove_Z* throwerMove = r.m_Thrower;
    Agent_Z* thrower = AgentOfMover(throwerMove);
    Agent_Z* target = AgentOfMover(r.m_Target);
    Agent_Z* own = AgentOfHdl(m_Agent);
    const f32 self = f32(i);
    // Scenery contacts send the scenery message to the thrower, the scenery target message to the
    // target, and the scenery message from the hit node to the own agent, with the object index as
    // parameter.
    if (!(u32(flags >> 32) & HI_AGENT_CONTACT)) {
        SendMsg(this, thrower, m_nSceneryMsg, NO_PARAM);
        SendMsg(this, target, m_nTargetSceneryMsg, NO_PARAM);
        SendMsg(hitNode, own, m_nSceneryMsg, self);
        return;
    }
    // A contact with the thrower's own node sends nothing.
    if (throwerMove && hitNode && static_cast<Node_Z*>(throwerMove->GetNodeObject(0)) == hitNode) return;
    Agent_Z* hit = hitNode ? AgentOfHdl(hitNode->GetAgent()) : nullptr;
    if (hit) {
        f32 p = NO_PARAM;
        // A flagged moving agent stores the same collision data, and its record index becomes the
        // parameter p.
        if (hit->HasFlags(AGENT_FLAG_COLLISION_MSG))
            if (MovingAgent_Z* ma = dynamic_cast<MovingAgent_Z*>(hit))
                if (ObjectMove_Z* om = ma->GetObjectMove())
                    p = f32(om->SetCollideData(Node_ZHdl(hitNode->GetHandle()), data));
        // The victim message comes from the thrower when there is one, otherwise from the own
        // agent with the object index.
        if (thrower) SendMsg(thrower, hit, m_nVictimHitMsg, p);
        else SendMsg(own, hit, m_nVictimHitMsg, self);
        if (hit == target) {
            SendMsg(target, thrower, m_nTargetMsg, NO_PARAM);
            SendMsg(this, own, m_nTargetMsg, NO_PARAM);
        }
        SendMsg(hit, thrower, m_nThrowerHitMsg, NO_PARAM);
    } else {
        // An agent contact whose node has no Agent_Z sends the thrower-hit message from the node
        // to the thrower and to the own agent.
        SendMsg(hitNode, thrower, m_nThrowerHitMsg, NO_PARAM);
        SendMsg(hitNode, own, m_nThrowerHitMsg, self);
    }
}

// ---- Shadow -----------------------------------------------------------------------------------

void ObjectsMove_Z::UpdateShadow(World_Z* world, f32 dt, s32 i)
{
    ObjectMove& r = Rec(i);
    if (!(r.m_MoveFlags & (MOVE_SHADOW | MOVE_MIRROR)) || !world) return;
    Sphere_Z s;
    if (!GetSphere(s, MOVE_SPHERE_SHADOW, i)) return;
    Node_Z* node = r.m_Node;
    if (!node) return;
    ProbeShadow(world, dt, i, s, node->GetObjectDatas(), SHADOW_INCLUDE, SHADOW_EXCLUDE, true);
}

// Casts lines straight down from 0.1 above the sphere centre until one hits or 10 units have been
// searched. The first line's length comes from the last shadow height; the rest are at most 1 unit
// each.
void ObjectsMove_Z::ProbeShadow(World_Z* world, f32 dt, s32 i, const Sphere_Z& s, ObjectDatas_Z* data, u64 include,
                                u64 exclude, bool lighting)
{
    ObjectMove& r = Rec(i);
    const u64 flags = r.m_MoveFlags;
    Node_Z* node = r.m_Node;
    if (!node || !world) return;
    const Vec3f top = s.m_Center + Vec3f(0.0f, 0.1f, 0.0f);
    // Example: a last height of 1.4 gives a first line of 1.5, and heights of 9.9 or more are held
    // just under 10.
    f32 len = r.m_fShadowHeight + 0.1f;
    if (len < 0.0f) len = 2.0f;
    else if (len >= SHADOW_SEARCH) len = BELOW_SHADOW_SEARCH;
    // NOTE: as the single mover's probe: the search covers the whole 10 units below the top,
    // the first probe included, the last one ending at 10.
    f32 remaining = SHADOW_SEARCH;
    f32 y = top.y;
    ColLineResult_Z hit;
    bool found = false;
    while (remaining > 0.0f) {
        if (world->GetCollisionLines(Segment_Z(Vec3f(top.x, y, top.z), Vec3f(0.0f, -1.0f, 0.0f), len), hit, include,
                                     exclude, NODE_COLLIDABLE, NODE_NOT_DRAWN)) {
            found = true;
            break;
        }
        // Example: after a missed first line of 1.5, 8.5 remain, searched as eight 1-unit lines
        // and a last one of 0.5.
        remaining -= len;
        y -= len;
        len = remaining < 1.0f ? remaining : 1.0f;
    }
    if (found) {
        // Measured from the probe top, so the next frame's first line reaches 0.1 past the last
        // ground.
        r.m_fShadowHeight = top.y - hit.m_Point.y;
        Object_Z* o = node->GetObject();
        if (lighting && o && o->GetGeometryType() == OBJECT_LOD)
            if (LodData_Z* ld = dynamic_cast<LodData_Z*>(data)) ld->SetLightingData(node, hit.m_pNode, dt);
        if (data) data->SetShadowData(node, top, hit, s.m_Radius);
        // An object with mirror mode but no shadow mode still probes but casts no shadow.
        if (!(flags & MOVE_SHADOW)) node->SetFlags(node->GetFlags() & ~NODE_CAST_SHADOW);
        if (data) {
            // Mirroring needs both the mirror mode and a reflective class on the hit surface.
            if ((flags & MOVE_MIRROR) && (u32(hit.m_CollisionFlag) & CLASS_REFLECTIVE)) data->EnableFlag(DATAFLAG_MIRROR);
            else data->DisableFlag(DATAFLAG_MIRROR);
        }
    } else {
        node->SetFlags(node->GetFlags() & ~NODE_CAST_SHADOW);
        if (data) data->DisableFlag(DATAFLAG_MIRROR);
    }
    // Came to rest this frame: probed this once more, then left as it is.
    if (flags & 0x80) r.m_MoveFlags &= ~u64(MOVE_SHADOW | MOVE_MIRROR);
}

// ---- Bounding sphere, placement, links ---------------------------------------------------------

Sphere_Z ObjectsMove_Z::PlaceSphere(const Sphere_Z& s, const Mat4x4& m)
{
    // The centre goes through the matrix, and the radius is scaled by the length of m[2][0..2].
    return Sphere_Z(m * s.m_Center, s.m_Radius * Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm());
}

// Every object uses the first object's bounding sphere, placed by its own world matrix. Returns
// false only with no objects; with none placeable, the result is a zero sphere at the origin.
bool ObjectsMove_Z::GetBSphereInWorld(Sphere_Z& out)
{
    const s32 first = GetFirstObject();
    if (first < 0) return false;
    Node_Z* fn = m_Records[first].m_Node;
    Object_Z* fo = fn ? static_cast<Object_Z*>(fn->GetObject()) : nullptr;
    const Sphere_Z shared = fo ? fo->GetBSphere() : Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 0.0f);
    bool any = false;
    for (s32 i = first; i >= 0; i = GetNextObject(i)) {
        Node_Z* n = m_Records[i].m_Node;
        if (!n || !n->GetWorldMatrix()) continue;
        const Mat4x4& m = *n->GetWorldMatrix();
        const Sphere_Z s = PlaceSphere(shared, m);
        out = any ? out + s : s;
        any = true;
        ObjectDatas_Z* d = n->GetObjectDatas();
        if ((m_MoveFlags & MOVE_SHADOW) && d && d->IsBSphere(n, nullptr, nullptr)) out = out + PlaceSphere(d->GetBSphere(), m);
    }
    if (!any) out = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 0.0f);
    return true;
}

Vec3f ObjectsMove_Z::GetPos(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    return n ? n->GetWorldTranslation() : Vec3f(0.0f, 0.0f, 0.0f);
}

f32 ObjectsMove_Z::GetScale(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    if (!n || !n->GetWorldMatrix()) return 1.0f;
    const Mat4x4& m = *n->GetWorldMatrix();
    return Vec3f(m.m[0][0], m.m[1][0], m.m[2][0]).GetNorm();
}

Quat ObjectsMove_Z::GetRot(s32 i)
{
    Node_Z* n = Rec(i).m_Node;
    return n ? Quat(n->GetRotInWorld()) : Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void ObjectsMove_Z::SetPos(const Vec3f& pos, s32 i)
{
    if (Node_Z* n = Rec(i).m_Node) n->SetFromWorldTrans(pos);
}
void ObjectsMove_Z::SetPosAndRot(const Vec3f& pos, const Quat& rot, s32 i)
{
    if (Node_Z* n = Rec(i).m_Node) n->SetFromWorldTransRot(pos, rot);
}
void ObjectsMove_Z::SetPosAndScale(const Vec3f& pos, f32 scale, s32 i)
{
    if (Node_Z* n = Rec(i).m_Node) n->SetFromWorldTransScale(pos, scale);
}
void ObjectsMove_Z::SetPosRotAndScale(const Vec3f& pos, const Quat& rot, f32 scale, s32 i)
{
    if (Node_Z* n = Rec(i).m_Node) n->SetFromWorldTransRotScale(pos, rot, scale);
}
void ObjectsMove_Z::SetScale(f32 scale, s32 i)
{
    if (Node_Z* n = Rec(i).m_Node) n->SetFromWorldScale(scale);
}

void ObjectsMove_Z::FatherUnLinked(long i)
{
    ObjectMove_Z::FatherUnLinked(i);
    // After the base call, the record takes over the mover's whole flag set.
    Rec(s32(i)).m_MoveFlags = m_MoveFlags;
}

// Stores the contact point in world space and in the hit node's local space, plus the point with
// offset added, in local space, and the hit's element, u/v, collision flag, object and data.
// Without an inverse world matrix, no link node is kept.
void ObjectsMove_Z::InitLinkCollisionNode(ColLineResult_Z& hit, const Vec3f& offset, s32 i)
{
    ObjectMove& r = Rec(i);
    r.m_pLinkNode = hit.m_pNode;
    const Mat4x4* inv = r.m_pLinkNode ? r.m_pLinkNode->GetInverseWorldMatrix() : nullptr;
    if (!inv) {
        r.m_pLinkNode = nullptr;
        return;
    }
    r.m_LinkContact = hit.m_Point;
    r.m_LinkLocal = *inv * hit.m_Point;
    r.m_LinkLocalOffset = *inv * (hit.m_Point + offset);
    r.m_LinkElement = hit.m_Element;
    r.m_LinkU = hit.m_U;
    r.m_LinkV = hit.m_V;
    r.m_LinkCollisionFlag = hit.m_CollisionFlag;
    r.m_pLinkObject = hit.m_pObject;
    r.m_pLinkObjectDatas = hit.m_pObjectDatas;
    r.m_fLinkSpare = 0.0f;
}

Node_Z* ObjectsMove_Z::GetLinkCollisionNode(Vec3f& point, Vec3f& local, Vec3f& localOffset, s32 i)
{
    ObjectMove& r = Rec(i);
    point = r.m_LinkContact;
    local = r.m_LinkLocal;
    // The stored offset point is handed out too rather than leaving the caller's unset.
    localOffset = r.m_LinkLocalOffset;
    return r.m_pLinkNode;
}
