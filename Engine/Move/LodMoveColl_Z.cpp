// LodMove_Z: the collision step
// LodMove_Z's collision: the character's spheres pushed through the scenery in sub-steps of
// at most half the body radius, each following the ground along its slope, pushed out of
// walls and ceilings and snapped back onto the ground; then the collect query, the carry
// pick-up test, and the shadow and trigger volumes of a carried object.
#include "Move/LodMove_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Agents/MovingAgent_Z.h"
#include "Core/MathTools_Z.h"
#include "Core/RVLGlobals.h"
#include "Geometry/Lod_Z.h"
#include "Geometry/LodData_Z.h"
#include "Geometry/Skel_Z.h"
#include "Render/Node_Z.h"
#include "Render/World_Z.h"
#include <cmath>

namespace {

// The threshold below which squared lengths, norms and normal heights count as zero.
constexpr f32 TINY = 0.000001f;
constexpr f32 KEEP_REACH = 0.5f;           // the ground probes' extra reach on MOVE_STICK_TO_GROUND
// The extra reach of the snap probe beyond the body height plus KEEP_REACH.
constexpr f32 SNAP_MARGIN = 0.0001f;
// The height of the extra sphere's centre above the body radius.
constexpr f32 FOOT_LIFT = 0.05f;
// More sub-steps than this only come from absurd moves; the bound keeps one frame's work finite.
constexpr s32 MAX_SUB_STEPS = 128;

constexpr u32 NODE_INCLUDE = NODE_COLLIDABLE;
constexpr u32 NODE_EXCLUDE = NODE_NOT_DRAWN;
constexpr u32 AGENT_HAS_MOVER = AGENT_FLAG_COLLISION_MSG;  // set with the agent's mover

// The collision volumes of a level-of-detail object, as stored (the object's own frame).
const Sphere_Z* ColSphereOf(BaseObject_Z* o, bool additional)
{
    // Null for anything that is not an Object_Z with level-of-detail geometry.
    Object_Z* obj = dynamic_cast<Object_Z*>(o);
    if (!obj || obj->GetGeometryType() != OBJECT_LOD) return nullptr;
    const Lod_Z* lod = static_cast<Lod_Z*>(obj);
    return additional ? lod->GetColSphereAdd() : lod->GetColSphere();
}

Skel_Z* SkelOf(BaseObject_Z* kept, Node_Z* n)
{
    // The kept object wins if it is a Skel_Z. Otherwise the node's object data are used, taking
    // level 0 when they are level-of-detail data.
    if (Skel_Z* s = dynamic_cast<Skel_Z*>(kept)) return s;
    ObjectDatas_Z* d = n ? static_cast<ObjectDatas_Z*>(n->GetObjectDatas()) : nullptr;
    if (LodData_Z* ld = dynamic_cast<LodData_Z*>(d)) d = ld->GetLevelData(0);
    return dynamic_cast<Skel_Z*>(d);
}

Agent_Z* AgentOf(Node_Z* n) { return n ? dynamic_cast<Agent_Z*>(n->GetAgent().GetPtr()) : nullptr; }

// The squared length in the x-z plane; y is ignored.
inline f32 Horizontal2(const Vec3f& v) { return v.x * v.x + v.z * v.z; }

} // namespace

f32 LodMove_Z::GetHeadOnLimit()
{
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    EngineParameters* p = sm ? sm->GetCurrentEngineParameters() : nullptr;
    // Engine parameter 2 is used only when a script manager has current parameters with that entry
    // set. Otherwise DEFAULT_HEAD_ON_LIMIT applies.
    return p && p->IsSet(2) ? p->GetParam(2) : DEFAULT_HEAD_ON_LIMIT;
}

// Both arguments are ignored. The link node is cleared and 1 is always returned.
char LodMove_Z::EndCollisionNode(char, s32)
{
    m_pLinkNode = nullptr;
    return 1;
}

// ---- The collision step --------------------------------------------------------------------

void LodMove_Z::UpdateCollision(World_Z* world, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& front, f32 dt,
                                s32 obj)
{
    // The order of the tests matters: a mover that is sequenced or kept on the ground takes the
    // base step even when MOVE_THROWN is also set.
    if (IsSequenced() || (m_MoveFlags & MOVE_KEEP_ON_GROUND)) {
        ObjectMove_Z::UpdateCollision(world, pos, newPos, aim, front, dt, obj);
        return;
    }
    if (m_MoveFlags & MOVE_THROWN) {
        ObjectThrow_Z::UpdateCollision(world, pos, newPos, aim, front, dt, obj);
        return;
    }
    Vec3f start = pos;
    // Without MOVE_SWEEP_400 there is no sweep and no sub-stepping, and start stays at pos.
    if (!(m_MoveFlags & MOVE_SWEEP_400)) {
        // Faces its front from where it ends; taken from pos, a move longer than front would
        // turn it round.
        aim = newPos + front;
        EndUpdateCollision(world, pos, start, newPos, dt, obj);
        return;
    }
    const Sphere_Z* bodyVolume = ColSphereOf(m_Object.GetPtr(), false);
    // With no body sphere or no world, the step returns leaving newPos at the caller's target and
    // aim untouched.
    if (!bodyVolume || !world) return;
    const Sphere_Z body = *bodyVolume;

    Vec3f move = newPos - pos;
    // This flag is set here and never cleared here.
    if (Horizontal2(move) < TINY) m_MoveFlags |= MOVE_NO_HORIZONTAL;
    UpdateCollisionCling(world, pos, move, front, aim, dt);

    // The support's displacement is applied once, before the sweep, so every sub-step starts from
    // the carried-along position.
    const Vec3f depl = UpdateCollisionNode(world, pos, body, front, aim, obj, 1);
    SetNodeDepl(depl, dt, 0);
    start = pos + depl;

    // The sub-step count keeps each step at most half the body radius. For example, a radius of
    // 0.4 gives half = 0.2, and a move of length 0.9 gives ceil(4.5) = 5 steps of 0.18. The count
    // is capped at MAX_SUB_STEPS.
    s32 n = 1;
    const f32 half = 0.5f * body.m_Radius;
    if (half > 0.0f) {
        const f32 k = std::ceil(move.GetNorm() / half);
        if (k > 1.0f) n = k < f32(MAX_SUB_STEPS) ? s32(k) : MAX_SUB_STEPS;
    }

    // The body sphere must stay first, because UpdateCollisionMovingSphere probes the ground from
    // spheres[0].
    LodSphereArray_Z spheres;
    spheres.Add(body);
    if (m_MoveFlags & MOVE_ADD_SPHERE)
        if (const Sphere_Z* add = ColSphereOf(m_Object.GetPtr(), true)) spheres.Add(*add);
    if (ObjectThrow_Z* carried = m_Carrying; carried && (m_MoveFlags & MOVE_CARRIED_SPHERE) &&
                                             (carried->GetMoveFlags() & MOVE_CARRY_LINKED)) {
        Node_Z* cn = carried->GetNodeObject(0);
        const Sphere_Z* cs = cn ? ColSphereOf(cn->GetObject().GetPtr(), false) : nullptr;
        if (cs && cn->GetWorldMatrix()) {
            const Mat4x4& m = *cn->GetWorldMatrix();
            // The carried sphere's world centre is made relative to start. Its radius is scaled by
            // the length of the matrix's third row, which is that axis's scale.
            spheres.Add(Sphere_Z(m * cs->m_Center - start, cs->m_Radius * Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm()));
        }
    }
    if (!(m_MoveFlags & MOVE_STICK_TO_GROUND))
        spheres.Add(Sphere_Z(Vec3f(body.m_Center.x, body.m_Radius + FOOT_LIFT, body.m_Center.z), body.m_Radius));

    const Vec3f step = move * (1.0f / f32(n));
    // result is shared by all sub-steps, so after the loop it holds the last hit any of them
    // reported.
    ColLineResult_Z result;
    result.m_HasHit = 0;
    result.m_CollisionFlag = 0;
    result.m_pNode = nullptr;
    Vec3f from = start;
    for (s32 i = 0; i < n; ++i) {
        UpdateCollisionMovingSphere(world, from, step, spheres, result, newPos);
        // Each sub-step starts where the previous one ended.
        from = newPos;
    }

    EndCollisionNode(1, obj);
    if (result.m_HasHit && result.m_pNode) {
        const u32 f = result.m_pNode->GetFlags();
        Node_Z* own = m_Node;
        const bool isFather = own && own->GetFather().GetPtr() == result.m_pNode;
        // A contact node is linked to when it links on contact and is not this node's father, or
        // whenever it is a surface link.
        if (((f & NODE_LINK_ON_CONTACT) && !isFather) || (f & NODE_SURFACE_LINK)) InitLinkCollisionNode(result, front, obj);
    }
    // The aim is the front when there was no horizontal move, otherwise along the move. It is left
    // alone when the support moved.
    if (!(m_MoveFlags & MOVE_SUPPORT_MOVED)) aim = newPos + (Horizontal2(move) < TINY ? front : move);
    EndUpdateCollision(world, pos, start, newPos, dt, obj);
}

void LodMove_Z::UpdateCollisionMovingSphere(World_Z* world, const Vec3f& start, const Vec3f& step,
                                            LodSphereArray_Z& spheres, ColLineResult_Z& result, Vec3f& newPos)
{
    // With no spheres or no world, the position simply advances by the step.
    if (spheres.GetSize() == 0 || !world) {
        newPos = start + step;
        return;
    }
    const Sphere_Z b = spheres[0];
    // The probe length is at least the body radius, even when the sphere centre sits lower.
    const f32 h = Max(b.m_Center.y, b.m_Radius);
    const bool keep = (m_MoveFlags & MOVE_STICK_TO_GROUND) != 0;
    const f32 extra = keep ? KEEP_REACH : 0.0f;
    const Vec3f down(0.0f, -1.0f, 0.0f);

    // The line and sphere queries use separate include and exclude masks. MOVE_SWEEP_LOD replaces
    // or widens them, and MOVE_SWEEP_EDGES adds one more sphere category.
    u64 lineInclude = ColFlagHigh(0x1E0) | 0x2, lineExclude = ColFlagHigh(0xF004) | 0x8;
    u64 sphereInclude = ColFlagHigh(0x201E0) | 0x2, sphereExclude = ColFlagHigh(0xF000) | 0x8;
    if (m_MoveFlags & MOVE_SWEEP_LOD) {
        lineInclude = ColFlagHigh(0x8FE0) | 0x2;
        lineExclude = ColFlagHigh(0x4) | 0x8;
        sphereInclude |= ColFlagHigh(0x8E00);
        sphereExclude = 0x8;
    }
    if (m_MoveFlags & MOVE_SWEEP_EDGES) sphereInclude |= ColFlagHigh(0x4);

    // A ground contact, reported; both acceptance bits when the report takes it.
    auto reportGround = [&]() {
        // This reads newPos when it is called, so it runs only after newPos has been set.
        // MOVE_ON_GROUND is set only when sticking to the ground.
        if (keep) m_MoveFlags |= MOVE_ON_GROUND;
        if (UpdateCollisionLineFlag(result, newPos, 0)) m_MoveFlags |= MOVE_GROUND_ACCEPTED;
    };

    // 1. Ground following along the slope.
    bool followed = false;
    // The slope is followed only when the step does not rise. Because step.y ≤ 0, subtracting it
    // lengthens the probe by the drop.
    if (step.y <= 0.0f &&
        world->GetCollisionLines(Segment_Z(start + b.m_Center, down, h + extra - step.y), result, lineInclude,
                                 lineExclude, NODE_INCLUDE, NODE_EXCLUDE)) {
        const Vec3f g = result.m_Point, m = result.m_Normal;
        // The hit is moved back to the mover's origin horizontally, keeping the ground height as
        // y.
        result.m_Point = Vec3f(g.x - b.m_Center.x, g.y, g.z - b.m_Center.z);
        // A ground normal without height (a face seen edge-on) gives no slope to follow.
        const f32 dy = Abs(m.y) > TINY ? -(m.x * step.x + m.z * step.z) / m.y : 0.0f;
        Vec3f w(step.x, dy, step.z);
        const f32 len = w.GetNorm();
        // The slope step is rescaled to the horizontal step length. Continuing the example, (1,
        // -0.75, 0) has length 1.25 and becomes (0.8, -0.6, 0).
        w = len < TINY ? Vec3f(0.0f, 0.0f, 0.0f) : w * (Sqrt(Horizontal2(step)) / len);
        newPos = result.m_Point + w;
        followed = true;
        reportGround();
    }
    if (!followed) newPos = start + step;

    // 2. Push-out of walls and ceilings; the floor is the ground probes' business.
    const f32 slope = GetSlopeLimit();
    Vec3f push(0.0f, 0.0f, 0.0f), wallPush(0.0f, 0.0f, 0.0f);
    f32 maxDepth = 0.0f;
    bool any = false;
    ColSphereResultArray_Z contacts;
    for (s32 i = 0; i < spheres.GetSize(); ++i) {
        const Sphere_Z& s = spheres[i];
        if (!world->GetCollisionSphere(Sphere_Z(newPos + s.m_Center, s.m_Radius), contacts, sphereInclude,
                                       sphereExclude, NODE_INCLUDE, NODE_EXCLUDE))
            continue;
        any = true;
        for (const ColSphereResult_Z& c : contacts) {
            UpdateCollisionSphereFlag(c, newPos, 0);
            // The upward part of the normal is dropped, so floors never push. A pure floor contact
            // has zero length and is skipped.
            Vec3f nrm(c.m_Normal.x, Min(c.m_Normal.y, 0.0f), c.m_Normal.z);
            const f32 len = nrm.GetNorm();
            if (len <= TINY) continue;
            nrm *= 1.0f / len;
            const f32 depth = s.m_Radius - c.m_Distance;
            maxDepth = Max(maxDepth, depth);
            push += nrm * depth;
            // A normal pointing down more steeply than the slope limit marks a ceiling. Anything
            // else marks a wall.
            if (nrm.y < -slope) {
                m_MoveFlags |= MOVE_CEILING;
            } else {
                m_MoveFlags |= MOVE_WALL;
                wallPush += nrm * depth;
            }
        }
    }
    if (any) {
        const f32 p = push.GetNorm();
        // The summed push is rescaled to the deepest single penetration. For example, two
        // perpendicular walls 0.1 deep each sum to a push of length 0.141, which is scaled back to
        // 0.1.
        if (p > TINY) newPos += push * (maxDepth / p);
        const f32 wp = wallPush.GetNorm();
        // The step is head-on when the cosine between the horizontal wall push and the horizontal
        // step is below minus the limit. MOVE_WALL may also have been set by an earlier sub-step.
        if ((m_MoveFlags & MOVE_WALL) && wp > TINY) {
            const Vec3f a(wallPush.x / wp, 0.0f, wallPush.z / wp), v(step.x, 0.0f, step.z);
            const f32 la = a.GetNorm(), lv = v.GetNorm();
            if (la > TINY && lv > TINY && (a * v) / (la * lv) < -GetHeadOnLimit()) m_MoveFlags |= MOVE_HEAD_ON;
        }
    }

    // 3. Snap onto the ground under the body sphere.
    if (world->GetCollisionLines(Segment_Z(newPos + b.m_Center, down, h + extra + SNAP_MARGIN), result, lineInclude,
                                 lineExclude, NODE_INCLUDE, NODE_EXCLUDE)) {
        const Vec3f g = result.m_Point;
        newPos = Vec3f(g.x - b.m_Center.x, g.y, g.z - b.m_Center.z);
        result.m_Point = newPos;
        reportGround();
    }
}

// ---- End of the step -------------------------------------------------------------------------

void LodMove_Z::UpdateCollisionCollectable(World_Z* world, const Vec3f& pos, const Vec3f& newPos)
{
    // A zero move probes straight up with length 0.01.
    const Vec3f d = newPos - pos;
    f32 length = d.GetNorm();
    Vec3f dir(0.0f, 1.0f, 0.0f);
    if (length < TINY) length = 0.01f;
    else dir = d * (1.0f / length);
    Sphere_Z sphere;
    // Nothing is queried without a collect sphere. A vehicle's sphere is checked before the
    // mover's own.
    if (!GetSphere(sphere, MOVE_SPHERE_COLLECT, 0)) return;
    if (ObjectMove_Z* v = m_Vehicule) {
        Sphere_Z vehicle;
        if (v->GetSphere(vehicle, MOVE_SPHERE_COLLECT, 0)) UpdateSphereCollisionCollectable(world, vehicle, dir, length);
    }
    UpdateSphereCollisionCollectable(world, sphere, dir, length);
}

void LodMove_Z::UpdateCollisionCarrying(World_Z* world, const Vec3f&, const Vec3f&)
{
    Sphere_Z sphere;
    if (!world || !GetSphere(sphere, MOVE_SPHERE_COLLECT, 0)) return;
    // The collect sphere is grown by 10% for the pick-up search. The candidate is cleared on every
    // call.
    sphere.m_Radius *= 1.1f;
    m_CarryCandidate.m_HasHit = 0;
    m_CarryCandidate.m_CollisionFlag = 0;
    m_CarryCandidate.m_pNode = nullptr;
    const Vec3f& c = sphere.m_Center;
    const f32 r = sphere.m_Radius;
    SeadHandle_Z& grid = world->GetCollisionGrid();
    // The query zone is the sphere's bounding square in x-z.
    const s32 count = grid.SetZone(Vec2f(c.x - r, c.z - r), Vec2f(c.x + r, c.z + r));
    ColSphereResultArray_Z contacts;
    for (s32 i = 0; i < count; ++i) {
        Node_Z* node = grid.GetZoneNode(i);
        const u32 f = node ? node->GetFlags() : 0;
        // Nodes that are hidden, frozen or not collidable are skipped, as are nodes without an
        // object or a valid agent.
        if ((f & (NODE_NOT_DRAWN | NODE_FROZEN)) || !(f & NODE_COLLIDABLE)) continue;
        Object_Z* object = node->GetObject();
        if (!object || !node->GetAgent().IsValid()) continue;
        contacts.Empty();
        object->GetCollisionSphere(node, node->GetObjectDatas(), sphere, contacts, ColFlagHigh(0x1E00), 0);
        // Only the first contact of each node is compared. The nearest one over all nodes is kept.
        if (contacts.GetSize() > 0 &&
            (!m_CarryCandidate.m_HasHit || contacts[0].m_Distance < m_CarryCandidate.m_Distance)) {
            m_CarryCandidate.m_HasHit = 1;
            m_CarryCandidate.m_Distance = contacts[0].m_Distance;
            m_CarryCandidate.m_pNode = contacts[0].m_pNode;
        }
    }
    if (!m_CarryCandidate.m_HasHit) return;

    Node_Z* node = m_CarryCandidate.m_pNode;
    Agent_Z* mine = dynamic_cast<Agent_Z*>(GetAgentPtr());
    Agent_Z* other = AgentOf(node);
    if (!mine || !other) return;
    Agent_ZHdl mineHdl(mine->GetHandle()), otherHdl(other->GetHandle());
    // Both agents must authorize the interaction, with roles 1 and 2.
    if (!mine->AuthorizeInteractionWith(otherHdl, 1) || !other->AuthorizeInteractionWith(mineHdl, 2)) return;
    // Nothing is picked while already carrying, when the candidate has a child node, or when its
    // agent lacks the mover flag.
    if (m_Carrying.IsValid() || node->GetHeadSon().IsValid() || !other->HasFlags(AGENT_HAS_MOVER)) return;
    // A candidate moved by a mover outside the carrying family is left alone.
    MovingAgent_Z* moving = dynamic_cast<MovingAgent_Z*>(other);
    ObjectThrow_Z* mover = moving ? dynamic_cast<ObjectThrow_Z*>(moving->GetObjectMove().GetPtr()) : nullptr;
    if (!mover || mover == this) return;
    // A mover other than a LodMove_Z that already has a carrier, or a no-collision owner, is left
    // alone.
    if (!mover->IsLodMove() && (mover->GetCarrier().IsValid() || mover->GetOwnerNoCollision().IsValid())) return;
    SetCarrying(ObjectThrow_ZHdl(mover->GetHandle()), 0.000001f);
}

void LodMove_Z::UpdateShadow(World_Z* world, f32 dt, s32 obj)
{
    if (ObjectThrow_Z* carried = m_Carrying) {
        const u64 f = carried->GetMoveFlags();
        // The carried object's saved shadow and mirror modes are lent to it only for its own
        // shadow update. Both modes are cleared afterwards.
        if (f & (MOVE_SAVED_SHADOW | MOVE_SAVED_MIRROR)) {
            u64 lend = 0;
            if (f & MOVE_SAVED_SHADOW) lend |= MOVE_SHADOW;
            if (f & MOVE_SAVED_MIRROR) lend |= MOVE_MIRROR;
            carried->EnableFlag(lend, 0);
            carried->UpdateShadow(world, dt, obj);
            carried->DisableFlag(MOVE_SHADOW | MOVE_MIRROR, 0);
        }
    }
    if (ObjectMove_Z* v = m_Vehicule) {
        v->UpdateShadow(world, dt, obj);
        // The vehicle becomes collidable again if its saved bit is set. The saved bit itself stays
        // as it is.
        if (Node_Z* vn = v->GetNodeObject(0); vn && (vn->GetFlags() & NODE_COLLIDABLE_SAVED))
            vn->SetFlags(vn->GetFlags() | NODE_COLLIDABLE);
    }
    ObjectMove_Z::UpdateShadow(world, dt, obj);
}

void LodMove_Z::UpdateCollisionVolume(World_Z* world, const Vec3f& pos, const Vec3f& newPos, s32 obj, char inside)
{
    ObjectThrow_Z* carried = m_Carrying;
    if (carried && (carried->GetMoveFlags() & MOVE_SAVED_VOLUME)) {
        // Without a hand the carried object is dropped by the next LinkCarrying: no volume step.
        Mat4x4 hand;
        // The carried volume is swept from the hand bone's local translation, by the carrier's own
        // displacement, with MOVE_COL_VOLUME set only for that call.
        Skel_Z* skel = SkelOf(m_Skel.GetPtr(), m_Node);
        if (skel && skel->GetLocalMatrix(BONE_LINK, hand)) {
            const Vec3f at(hand.m[3][0], hand.m[3][1], hand.m[3][2]);
            carried->EnableFlag(MOVE_COL_VOLUME, 0);
            carried->ObjectMove_Z::UpdateCollisionVolume(world, at, at + (newPos - pos), obj, 0);
            carried->DisableFlag(MOVE_COL_VOLUME, 0);
        }
    }
    ObjectMove_Z::UpdateCollisionVolume(world, pos, newPos, obj, inside);
}
