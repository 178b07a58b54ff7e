// ObjectMove_Z: the collision step
// ObjectMove_Z's collision: the object's spheres, the suspension of its own node during its
// queries, the base ground step, the end-of-collision services (dynamic push, trigger
// volumes, depth surfaces, separation from a thrower) and the contact messages.
#include "Move/ObjectMove_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/VolumeAgent_Z.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/Surface_Z.h"
#include "Render/CollisionVol_Z.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/World_Z.h"

namespace {

// Every world query in this file passes this pair as the node filter, so only collidable nodes are
// tested and undrawn ones are skipped; clearing NODE_COLLIDABLE, as Suspend does, is enough to
// take a node out of all of them.
constexpr u32 NODE_INCLUDE = NODE_COLLIDABLE;
constexpr u32 NODE_EXCLUDE = NODE_NOT_DRAWN;

// Collision-class include and exclude masks, one set per query below: ground, depth, dynamic push,
// trigger volumes and the thrower. UpdateCollisionNode passes its own pair inline.
constexpr u64 GROUND_INCLUDE = 0x000001E000000002ull;
constexpr u64 GROUND_EXCLUDE = 0x0000000400000008ull;
constexpr u64 DEPTH_INCLUDE = 0x8;
constexpr u64 DYNAMIC_INCLUDE = 0x00002E0000000000ull;
constexpr u64 DYNAMIC_EXCLUDE = 0x0000000200000000ull;
constexpr u64 VOLUME_INCLUDE = 0x0000000800000000ull;
constexpr u64 OWNER_INCLUDE = 0x00008E0000000000ull;
// UpdateCollisionLineFlag records depth state from hits of this class, and UpdateCollisionMsg
// sends no scenery message for them.
constexpr u32 CLASS_DEPTH = 0x8;                 // collision class of a depth surface
// Tested against the high 32 bits of a hit's collision flags, not the low ones.
constexpr u32 HI_AGENT_CONTACT = 0x8000;         // a hit on another object and its agent

// Sphere s placed by the world matrix m.
Sphere_Z Placed(const Sphere_Z& s, const Mat4x4& m)
{
    // The centre goes through the full matrix, while the radius is scaled only by the length of
    // m.m[2][0..2]. For example, radius 0.5 under a uniform scale of 2 gives 1.0.
    return Sphere_Z(m * s.m_Center, s.m_Radius * Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm());
}

// Yields null both for a null node and for a node whose agent is not an Agent_Z.
Agent_Z* AgentPtr(Node_Z* node) { return node ? dynamic_cast<Agent_Z*>(node->GetAgent().GetPtr()) : nullptr; }

} // namespace

// Returns false when the object has no node, object or world matrix, and for an unknown kind on a
// LOD. A null LOD sphere also gives false.
bool ObjectMove_Z::GetSphere(Sphere_Z& out, u16 kind, s32 obj)
{
    Node_ZHdl& h = GetNodeObject(obj);
    Node_Z* n = h;
    Object_Z* o = n ? static_cast<Object_Z*>(n->GetObject()) : nullptr;
    if (!o || !n->GetWorldMatrix()) return false;
    const Mat4x4& m = *n->GetWorldMatrix();
    // A non-LOD object has one sphere only, so every kind, the shadow one included, gets its
    // placed bounding sphere.
    if (o->GetGeometryType() != OBJECT_LOD) {
        out = Placed(o->GetBSphere(), m);
        return true;
    }
    Lod_Z* lod = static_cast<Lod_Z*>(o);
    const Sphere_Z* s = nullptr;
    switch (kind) {
    case MOVE_SPHERE_COLLISION: s = lod->GetColSphere(); break;
    case MOVE_SPHERE_COLLISION_ADD: s = lod->GetColSphereAdd(); break;
    case MOVE_SPHERE_COLLECT:
        s = lod->GetCollectSphere();
        if (!s) return false;
        // The collect sphere is only offset by the world translation; rotation and scale do not
        // reach it, unlike the spheres placed with Placed.
        out = Sphere_Z(s->m_Center + n->GetWorldTranslation(), s->m_Radius);
        return true;
    // The LOD fills out itself, and its return value is the result.
    case MOVE_SPHERE_SHADOW: return lod->GetWorldShadowSphere(n, out);
    case MOVE_SPHERE_STRENGTH: s = lod->GetStrengthSphere(); break;
    default: return false;
    }
    if (!s) return false;
    out = Placed(*s, m);
    return true;
}

// ---- Own node out of the queries ---------------------------------------------------------

namespace {
// NODE_COLLIDABLE_SAVED is set only if the node was collidable, so Restore brings collision back
// only where it existed. A node that was never collidable stays so after the pair.
void Suspend(Node_Z* n)
{
    if (!n) return;
    u32 f = n->GetFlags();
    if (f & NODE_COLLIDABLE) f |= NODE_COLLIDABLE_SAVED;
    n->SetFlags(f & ~NODE_COLLIDABLE);
}
void Restore(Node_Z* n)
{
    if (!n) return;
    u32 f = n->GetFlags();
    if (f & NODE_COLLIDABLE_SAVED) f |= NODE_COLLIDABLE;
    n->SetFlags(f & ~NODE_COLLIDABLE_SAVED);
}
} // namespace

// Takes this object's node and its thrower's node 0 out of the queries. RestoreCollision must
// follow the queries, or both stay invisible to every later collision test.
void ObjectMove_Z::DisableCollision(f32, s32 obj)
{
    Suspend(GetNodeObject(obj));
    if (ObjectMove_Z* o = m_OwnerNoCollision) Suspend(o->GetNodeObject(0));
}

void ObjectMove_Z::RestoreCollision(s32 obj)
{
    Restore(GetNodeObject(obj));
    if (ObjectMove_Z* o = m_OwnerNoCollision) Restore(o->GetNodeObject(0));
}

// ---- Base step and end-of-collision services ---------------------------------------------

void ObjectMove_Z::UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f&, Vec3f&, f32 dt, s32 obj)
{
    // Without a collision sphere nothing runs, not even the end-of-collision services.
    Sphere_Z s;
    if (!GetSphere(s, MOVE_SPHERE_COLLISION, obj)) return;
    // The offset of the sphere centre from the object position keeps the probe and the result in
    // sphere terms.
    const Vec3f offset = s.m_Center - pos;
    if ((m_MoveFlags & MOVE_KEEP_ON_GROUND) && world) {
        ColLineResult_Z hit;
        // The probe runs 5 units straight down from where the sphere centre would be at the new
        // position.
        const Segment_Z seg(newPos + offset, Vec3f(0.0f, -1.0f, 0.0f), 5.0f);
        // On a hit, the centre is put one radius above the ground. For example, hit y 2, offset y
        // 0.3 and radius 0.5 give newPos.y 2.2, so the centre sits at 2.5 and the sphere rests on
        // the ground.
        if (world->GetCollisionLines(seg, hit, GROUND_INCLUDE, GROUND_EXCLUDE, NODE_INCLUDE, NODE_EXCLUDE))
            newPos = hit.m_Point - offset + Vec3f(0.0f, s.m_Radius, 0.0f);
    }
    // The start position is passed for both position arguments; EndUpdateCollision ignores the
    // second one.
    EndUpdateCollision(world, pos, pos, newPos, dt, obj);
}

void ObjectMove_Z::EndUpdateCollision(World_Z* world, const Vec3f& pos, const Vec3f&, const Vec3f& newPos, f32,
                                      s32 obj)
{
    // Push, volumes and depth are each gated by their own move flag and run in this order, all
    // from the final new position.
    if (m_MoveFlags & MOVE_DYNAMIC) UpdateCollisionDynamic(world, pos, newPos, obj);
    if (m_MoveFlags & MOVE_COL_VOLUME) UpdateCollisionVolume(world, pos, newPos, obj, 0);
    if (m_MoveFlags & MOVE_DEPTH) UpdateCollisionDepth(world, newPos, obj);
    ObjectMove_Z* owner = m_OwnerNoCollision;
    if (!owner) return;
    Vec3f speed = m_LastSpeed;
    // A true result means the object no longer touches its thrower. Collision is then switched
    // back on directly, the saved bit is cleared, and the link is dropped on both sides. Otherwise
    // the pushed speed is kept for the next frame.
    if (UpdateRestoreNodeCollide(owner->GetNodeObject(0), pos, newPos, speed)) {
        if (Node_Z* on = owner->GetNodeObject(0))
            on->SetFlags((on->GetFlags() | NODE_COLLIDABLE) & ~NODE_COLLIDABLE_SAVED);
        owner->SetOwnerNoCollision(ObjectMove_ZHdl());
        m_OwnerNoCollision = ObjectMove_ZHdl();
    } else {
        m_LastSpeed = speed;
    }
}

// Tests the collision sphere, moved by this frame's motion and grown by 20%, and the additional
// sphere if there is one, against the thrower's object only. It returns true only when nothing is
// touched.
bool ObjectMove_Z::UpdateRestoreNodeCollide(Node_ZHdl& ownerNode, const Vec3f& pos, const Vec3f& newPos, Vec3f& speed)
{
    Sphere_Z s0;
    if (!GetSphere(s0, MOVE_SPHERE_COLLISION, 0)) return false;
    const Vec3f move = newPos - pos;
    s0.m_Center += move;
    s0.m_Radius *= 1.2f;
    Node_Z* on = ownerNode;
    Object_Z* oo = on ? static_cast<Object_Z*>(on->GetObject()) : nullptr;
    if (!oo) return false;
    ColSphereResultArray_Z raw, kept;
    oo->GetCollisionSphere(on, on->GetObjectDatas(), s0, raw, OWNER_INCLUDE, 0);
    Sphere_Z s1;
    if (GetSphere(s1, MOVE_SPHERE_COLLISION_ADD, 0)) {
        s1.m_Center += move;
        s1.m_Radius *= 1.2f;
        oo->GetCollisionSphere(on, on->GetObjectDatas(), s1, raw, OWNER_INCLUDE, 0);
    }
    World_Z::FilterSphereResult(raw, kept);
    // No contact after filtering means the two are apart and collision can come back.
    if (kept.GetSize() == 0) return true;
    const Vec3f n = kept[0].m_Normal;
    const f32 d = kept[0].m_Distance;
    // When the speed already leaves the surface (positive dot with the normal) and the object
    // still moves horizontally, at least 0.001 in length, the speed is left as it is.
    if (speed * n > 0.0f && speed.x * speed.x + speed.z * speed.z >= 1e-6f) return false;
    // Otherwise the speed is pushed along the first normal by twice the distance, or by twice
    // (radius minus distance) when the distance is negative. For example, d 0.1 adds 0.2, and d
    // -0.1 with radius 0.6 adds 1.4.
    speed += n * (2.0f * (d >= 0.0f ? d : s0.m_Radius - d));
    return false;
}

// Only the first contact matters, and only when its agent is animated and currently playing an
// animation.
void ObjectMove_Z::UpdateCollisionDynamic(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 obj)
{
    Sphere_Z s;
    if (!world || !GetSphere(s, MOVE_SPHERE_STRENGTH, obj)) return;
    const f32 moved = (pos - newPos).GetNorm();
    ColSphereResultArray_Z contacts;
    if (!world->GetCollisionSphere(s, contacts, DYNAMIC_INCLUDE, DYNAMIC_EXCLUDE, NODE_INCLUDE, NODE_EXCLUDE)) return;
    if (contacts.GetSize() == 0) return;
    AnimatedAgent_Z* a = dynamic_cast<AnimatedAgent_Z*>(AgentPtr(contacts[0].m_pNode));
    if (!a || !a->HasFlags(AGENT_FLAG_PLAY_ANIM)) return;
    // The strength is 20 times the larger of the distance moved and the sphere radius. For
    // example, radius 0.5 gives 10 when moved 0.2, and 20 when moved 1.
    a->AddSphericForce(s, 20.0f * (moved > s.m_Radius ? moved : s.m_Radius), 1.3f);
}

void ObjectMove_Z::UpdateCollisionVolume(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 obj, char inside)
{
    Sphere_Z s;
    if (!world || !GetSphere(s, MOVE_SPHERE_COLLECT, obj)) return;
    ABC_Agent* own = GetAgentPtr();
    if (!own) return;
    Agent_Z* ownAgent = dynamic_cast<Agent_Z*>(own);
    ColLineResult_Z results[8];
    // Unused slots keep m_HasHit at zero, so the loop below skips them.
    for (auto& r : results) r.m_HasHit = 0;
    // The collect sphere is swept from its current centre by the frame's motion, and up to 8
    // volumes are reported.
    const Vec3f to = s.m_Center + (newPos - pos);
    if (!world->GetCollisions(s, to, 0.01f, results, 8, VOLUME_INCLUDE, 0, NODE_INCLUDE, NODE_EXCLUDE)) return;
    // The object index travels as the float parameter of every message sent here.
    const f32 param = f32(obj);
    int ownIn = 0, ownOut = 0;
    const bool hasIn = ownAgent && ownAgent->GetCollisionMessageIn(ownIn);
    const bool hasOut = ownAgent && ownAgent->GetCollisionMessageOut(ownOut);
    for (ColLineResult_Z& r : results) {
        if (!r.m_HasHit) continue;
        Agent_Z* volAgent = AgentPtr(r.m_pNode);
        if (!volAgent) continue;
        CollisionVol_Z* vol = dynamic_cast<CollisionVol_Z*>(r.m_pObject);
        // The own agent's message to the volume agent and to its node's sons' agents.
        auto tellVolume = [&](int id, bool sons) {
            own->Send(id, volAgent, param);
            if (!sons) return;
            NodeArray_Z list;
            r.m_pNode->GetAllSons(list);
            for (auto& h : list)
                if (Agent_Z* a = AgentPtr(h)) own->Send(id, a, param);
        };
        int id = 0;
        switch (r.m_VolumeCrossing) {
        case 1:
            if (VolumeAgent_Z* va = dynamic_cast<VolumeAgent_Z*>(volAgent)) va->StartAnims(Agent_ZHdl(own->GetHandle()));
            // The volume's own in-message id is used when it has one, otherwise
            // MOVE_MSG_VOLUME_IN.
            if (!vol || !vol->GetInMessage(id)) id = MOVE_MSG_VOLUME_IN;
            volAgent->Send(id, own, param);
            if (hasIn) tellVolume(ownIn, true);
            break;
        case 3:
            if (!vol || !vol->GetOutMessage(id)) id = MOVE_MSG_VOLUME_OUT;
            volAgent->Send(id, own, param);
            if (hasOut) tellVolume(ownOut, true);
            break;
        case 2:
            // This case reports only when the caller passes a non-zero inside. The volume's
            // in-message then goes with the own in-message to the volume agent alone, not its
            // sons; without one, a plain MOVE_MSG_VOLUME_INSIDE is sent.
            if (!inside) break;
            if (vol && vol->GetInMessage(id)) {
                volAgent->Send(id, own, param);
                if (hasIn) tellVolume(ownIn, false);
            } else {
                volAgent->Send(MOVE_MSG_VOLUME_INSIDE, own, param);
            }
            break;
        default: break;
        }
    }
}

void ObjectMove_Z::UpdateCollisionDepth(World_Z* world, const Vec3f& newPos, s32 obj)
{
    if (!world) return;
    const f32 a = GetDepthAdd();
    ColLineResult_Z hit;
    // The probe runs from a above the new position down to it, so it catches a depth surface
    // crossed within that span.
    if (world->GetCollisionLines(Segment_Z(newPos + Vec3f(0.0f, a, 0.0f), Vec3f(0.0f, -1.0f, 0.0f), a), hit,
                                 DEPTH_INCLUDE, 0, NODE_INCLUDE, NODE_EXCLUDE)) {
        UpdateCollisionLineFlag(hit, newPos, obj);
        return;
    }
    // With no fresh hit, the depth is only tracked while the object is already under a surface.
    if (!IsFlagEnable(MOVE_UNDER_DEPTH, obj)) return;
    const f32 top = GetDepthOrigin(obj) + a;
    const f32 len = top > newPos.y ? top - newPos.y : newPos.y - top;
    if (len <= 1e-6f) return;
    // The probe starts at the stored surface height plus a and runs the distance to the new
    // height. For example, origin 5, a 1 and newPos.y 2 give a start at 6 and a length of 4; a hit
    // at 5 sets the depth to 3. A miss clears the under-depth state.
    if (world->GetCollisionLines(Segment_Z(Vec3f(newPos.x, top, newPos.z), Vec3f(0.0f, -1.0f, 0.0f), len), hit,
                                 DEPTH_INCLUDE, 0, NODE_INCLUDE, NODE_EXCLUDE)) {
        SetDepthValue(hit.m_Point.y - newPos.y, obj);
    } else {
        DisableFlag(MOVE_UNDER_DEPTH, obj);
        SetDepthValue(0.0f, obj);
    }
}

// ---- Reporting one hit -------------------------------------------------------------------

char ObjectMove_Z::UpdateCollisionLineFlag(const ColLineResult_Z& hit, const Vec3f& pos, s32 obj)
{
    // The message goes first. A depth-class hit then records the surface height as origin, and its
    // height above pos as the depth value. The result is always 1.
    UpdateCollisionMsg(hit.m_pNode, hit.m_Point, hit.m_CollisionFlag, obj);
    if ((u32(hit.m_CollisionFlag) & CLASS_DEPTH)) {
        EnableFlag(MOVE_UNDER_DEPTH, obj);
        SetDepthOrigin(hit.m_Point.y, obj);
        SetDepthValue(hit.m_Point.y - pos.y, obj);
    }
    return 1;
}

char ObjectMove_Z::UpdateCollisionSphereFlag(const ColSphereResult_Z& hit, const Vec3f&, s32 obj)
{
    UpdateCollisionMsg(hit.m_pNode, hit.m_Point, hit.m_CollisionFlag, obj);
    return 1;
}

void ObjectMove_Z::UpdateCollisionMsg(Node_Z* node, const Vec3f&, u64 flags, s32)
{
    Agent_Z* own = dynamic_cast<Agent_Z*>(GetAgentPtr());
    if (!own) return;
    // An agent hit whose agent accepts collision messages gets the full exchange. Any other agent
    // hit makes the own agent send MOVE_MSG_HIT_AGENT to itself.
    if (u32(flags >> 32) & HI_AGENT_CONTACT) {
        Agent_Z* other = AgentPtr(node);
        if (other && other->HasFlags(AGENT_FLAG_COLLISION_MSG)) {
            MovingAgent_Z* mover = dynamic_cast<MovingAgent_Z*>(other);
            if (ObjectMove_Z* om = mover ? static_cast<ObjectMove_Z*>(mover->GetObjectMove()) : nullptr) {
                // Stopping is symmetric: each side that has MOVE_STOPS_OTHERS stops the other and
                // marks itself as having stopped someone.
                if (m_MoveFlags & MOVE_STOPS_OTHERS) {
                    om->EnableFlag(MOVE_STOPPED);
                    EnableFlag(MOVE_STOPPED_OTHER);
                }
                if (om->GetMoveFlags() & MOVE_STOPS_OTHERS) {
                    EnableFlag(MOVE_STOPPED);
                    om->EnableFlag(MOVE_STOPPED_OTHER);
                }
            }
            int id = 0;
            if (own->GetCollisionMessageContactActive(id)) own->Send(id, other, NO_PARAM);
            if (other->GetCollisionMessageContactPassive(id)) other->Send(id, own, NO_PARAM);
            // Here the other agent is the sender and the own agent the receiver.
            other->Send(MOVE_MSG_HIT_AGENT, own, NO_PARAM);
            const u32 nf = node->GetFlags();
            if ((nf & MOVE_NODE_SEQUENCED) && !(nf & MOVE_NODE_SEQUENCE_ABORTED))
                other->Send(MOVE_MSG_SEQUENCED, own, NO_PARAM);
        } else {
            own->Send(MOVE_MSG_HIT_AGENT, own, NO_PARAM);
        }
    } else if (!(u32(flags) & CLASS_DEPTH)) {
        own->Send(MOVE_MSG_HIT_SCENERY, own, NO_PARAM);
    }
}

// ---- Moving supports ---------------------------------------------------------------------

Vec3f ObjectMove_Z::UpdateCollisionNode(World_Z* world, const Vec3f& pos, const Sphere_Z& sphere, Vec3f& front,
                                        Vec3f& aim, s32 obj, char linked)
{
    // While linked, only the support's displacement is returned. Otherwise any link is ended
    // first, and a new one may be made from a downward probe.
    if (linked) return GetCollisionNodeDepl(pos, front, aim, obj);
    EndCollisionNode(1, obj);
    if (!world) return Vec3f(0.0f, 0.0f, 0.0f);
    ColLineResult_Z hit;
    // The probe runs from the sphere centre down by the centre's distance from the position plus
    // 0.2, so it reaches just under the object's origin.
    const Segment_Z seg(pos + sphere.m_Center, Vec3f(0.0f, -1.0f, 0.0f), sphere.m_Center.GetNorm() + 0.2f);
    if (world->GetCollisionLines(seg, hit, 0x0001860000000002ull, 0x8, NODE_INCLUDE, NODE_EXCLUDE) && hit.m_pNode) {
        // The horizontal part of the sphere offset is taken back, so the contact lies under the
        // position, at the hit height.
        hit.m_Point.x -= sphere.m_Center.x;
        hit.m_Point.z -= sphere.m_Center.z;
        Node_Z* own = GetNodeObject(obj);
        const u32 f = hit.m_pNode->GetFlags();
        const bool isFather = own && own->GetFather().GetPtr() == hit.m_pNode;
        // A link-on-contact node is not linked again when it is already this node's father; a
        // surface-link node always is.
        if (((f & NODE_LINK_ON_CONTACT) && !isFather) || (f & NODE_SURFACE_LINK)) InitLinkCollisionNode(hit, front, obj);
    }
    return Vec3f(0.0f, 0.0f, 0.0f);
}

// front arrives as offset. Both the contact and contact plus offset are kept in the support's
// local space so they can follow it; without an inverse matrix the link is cleared.
void ObjectMove_Z::InitLinkCollisionNode(ColLineResult_Z& hit, const Vec3f& offset, s32)
{
    m_pLinkNode = hit.m_pNode;
    m_LinkContact = hit.m_Point;
    const Mat4x4* inv = m_pLinkNode ? m_pLinkNode->GetInverseWorldMatrix() : nullptr;
    if (!inv) {
        m_pLinkNode = nullptr;
        return;
    }
    m_LinkLocal = *inv * hit.m_Point;
    m_LinkLocalOffset = *inv * (hit.m_Point + offset);
    m_LinkElement = hit.m_Element;
    m_LinkU = hit.m_U;
    m_LinkV = hit.m_V;
    m_LinkCollisionFlag = hit.m_CollisionFlag;
    m_pLinkObject = hit.m_pObject;
    m_pLinkObjectDatas = hit.m_pObjectDatas;
}

Node_Z* ObjectMove_Z::GetLinkCollisionNode(Vec3f& contact, Vec3f& local, Vec3f& localOffset, s32)
{
    contact = m_LinkContact;
    local = m_LinkLocal;
    localOffset = m_LinkLocalOffset;
    // A point on a moving patch follows the patch as it deforms, not the node's matrix alone.
    if (m_pLinkNode && (m_pLinkNode->GetFlags() & NODE_SURFACE_LINK) &&
        (m_LinkCollisionFlag & ColFlagHigh(COLFLAG_HI_PATCH_UV)) && m_pLinkObject &&
        m_pLinkObject->GetGeometryType() == OBJECT_SURFACE && m_LinkElement >= 0) {
        m_pLinkNode->UpdateCache();
        local = static_cast<Surface_Z*>(m_pLinkObject)->GetLocalCoordFromPatchIdAndUV(
            m_pLinkObjectDatas, u32(m_LinkElement), Vec2f(m_LinkU, m_LinkV));
    }
    return m_pLinkNode;
}

Vec3f ObjectMove_Z::GetCollisionNodeDepl(const Vec3f& pos, Vec3f& front, Vec3f& aim, s32 obj)
{
    Vec3f contact, local, localOffset;
    Node_Z* link = GetLinkCollisionNode(contact, local, localOffset, obj);
    if (!link || !link->GetWorldMatrix()) return Vec3f(0.0f, 0.0f, 0.0f);
    const Mat4x4& m = *link->GetWorldMatrix();
    const Vec3f p1 = m * local;
    // With MOVE_DEPL_FROM_POS the displacement is measured from the current position, otherwise
    // from the stored contact. For example, contact (0,1,0) on a support that moved by (2,0,0)
    // gives (2,0,0).
    const Vec3f depl = (m_MoveFlags & MOVE_DEPL_FROM_POS) ? p1 - pos : p1 - contact;
    const Vec3f p2 = m * localOffset;
    // With either flag set, the aim becomes the moved offset point and front points to it from the
    // displaced position.
    if (m_MoveFlags & (MOVE_DEPL_FROM_POS | MOVE_LOD_FRAME_BIT)) {
        aim = p2;
        EnableFlag(MOVE_SUPPORT_MOVED, obj);
        front = p2 - (pos + depl);
    }
    return depl;
}
