// ObjectsGame_Z: the game's lists, visibility and the per-frame move
#include "Agents/ObjectsGame_Z.h"
#include "Agents/Game_Z.h"
#include "Anim/PlayAnim_Z.h"
#include "Anim/PlayParticles_Z.h"
#include "Core/RVLGlobals.h"
#include "Move/ObjectMove_Z.h"
#include "Move/ObjectsMove_Z.h"
#include "Render/Frustrum_Z.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Renderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Render/World_Z.h"

namespace {

// The node's object sphere in the world: centre through the world matrix, radius times the
// length of its third row.
bool NodeSphereInWorld(Node_Z* n, Sphere_Z& out)
{
    // Fails when the node has no object or no world matrix, so callers skip that node instead of
    // testing a sphere they cannot place.
    Object_Z* o = n->GetObject();
    const Mat4x4* m = n->GetWorldMatrix();
    if (!o || !m) return false;
    const Sphere_Z& s = o->GetBSphere();
    // Only the length of the third row scales the radius. For example, a row of (0,0,2) turns a
    // radius of 1 into 2, whatever the other rows hold.
    out = Sphere_Z(*m * s.m_Center, s.m_Radius * Vec3f(m->m[2][0], m->m[2][1], m->m[2][2]).GetNorm());
    return true;
}

// Yields null when the handle holds no object or an object that is not an agent. Visibility then
// falls back to activating or deactivating the mover itself.
ABC_Agent* AgentOf(const BaseObject_ZHdl& h) { return dynamic_cast<ABC_Agent*>(h.GetPtr()); }

} // namespace

ObjectsGame_Z::ObjectsGame_Z() = default;

ObjectsGame_Z::~ObjectsGame_Z()
{
    m_FrameSkels.Flush();
    m_FrameNodes.Flush();
    m_FrameAgents.Flush();
    m_FrameSpheres.Flush();
    m_PlayParticles.Flush();
    m_PlayAnims.Flush();
    m_Nodes.Flush();
    m_ObjectFlags.Flush();
    m_Objects.Flush();
    m_Game = Game_ZHdl();
}

void ObjectsGame_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void ObjectsGame_Z::Init()
{
    Manipulator_Z::Init();
    SetGroup(ACTIVABLE_GROUP_GAME);
    m_nNbVp = 0;
}

// Marks the game and every handle in the four owned lists. Returns 0 without marking any of them
// when the base class declines.
int ObjectsGame_Z::MarkHandles()
{
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    for (auto& h : m_Objects) if (BaseObject_Z* o = h) o->MarkHandles();
    for (auto& h : m_PlayAnims) if (BaseObject_Z* o = h) o->MarkHandles();
    for (auto& h : m_PlayParticles) if (BaseObject_Z* o = h) o->MarkHandles();
    for (auto& h : m_Nodes) if (BaseObject_Z* o = h) o->MarkHandles();
    return 1;
}

// ---- Declarations ------------------------------------------------------------------------

template <class H, int S> void ObjectsGame_Z::AddOnce(DynArray_Z<H, S, 1, 0>& list, const H& h)
{
    // Invalid handles and handles already in the list are ignored, so each entry appears at most
    // once.
    if (!h.IsValid()) return;
    for (const H& e : list) if (e == h) return;
    list.Add(h);
}

template <class H, int S> void ObjectsGame_Z::RemoveOne(DynArray_Z<H, S, 1, 0>& list, const H& h)
{
    for (s32 i = 0; i < list.GetSize(); ++i) {
        // Matches by pointer, and an invalid handle matches nothing. Only the first match is
        // removed.
        if (list[i].GetPtr() != h.GetPtr() || !h.IsValid()) continue;
        list[i] = H();      // released before the raw move
        list.Remove(i);
        return;
    }
}

void ObjectsGame_Z::AddGameObject(const ObjectMove_ZHdl& mover, u32 flags)
{
    ObjectMove_Z* m = mover;
    // A null mover, or one already listed, is ignored. m_ObjectFlags stays index-aligned with
    // m_Objects throughout.
    if (!m) return;
    for (const ObjectMove_ZHdl& e : m_Objects)
        if (e.GetPtr() == m) return;
    // A mover that reports IsObjects is bound to this game and tagged GAMEOBJ_OBJECTS. The tag
    // sends it to the per-object loop in MoveObjects and lets FindGameObjectByName find it.
    if (m->IsObjects()) {
        flags |= GAMEOBJ_OBJECTS;
        m->SetGame(m_Game);
    }
    // The collision volume is built at once only when the caller asks for it and the mover is a
    // LOD mover with MOVE_COL_VOLUME enabled. Start and end are the same position, so the volume
    // sits where the mover stands.
    if ((flags & GAMEOBJ_COL_VOLUME) && m->IsLodMove() && m->IsFlagEnable(MOVE_COL_VOLUME)) {
        const Vec3f p = m->GetPos(0);
        const Vec3f q = m->GetPos(0);
        Game_Z* g = m_Game;
        m->UpdateCollisionVolume(g ? static_cast<World_Z*>(g->GetWorld()) : nullptr, p, q, 0, 1);
    }
    // Before the first mover of a later group: equal groups keep their declaration order.
    s32 at = m_Objects.GetSize();
    // For example, groups [1,1,2] and a new mover of group 1 give at = 2, so the mover lands after
    // both group-1 movers and before the group-2 one.
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        const ObjectMove_Z* e = m_Objects[i];
        if (e && e->GetGroup() > m->GetGroup()) {
            at = i;
            break;
        }
    }
    // Both lists grow by one empty slot. Entries from at onward then shift up by one so the new
    // mover can be written at index at; a mover of the highest group stays at the end.
    m_Objects.Add(ObjectMove_ZHdl());
    m_ObjectFlags.Add(0u);
    for (s32 i = m_Objects.GetSize() - 1; i > at; --i) {
        m_Objects[i] = m_Objects[i - 1];
        m_ObjectFlags[i] = m_ObjectFlags[i - 1];
    }
    m_Objects[at] = mover;
    m_ObjectFlags[at] = flags;
    m_ActiveSnapshot.SetSize(m_Objects.GetSize());
}

// Removes the first entry with the same pointer from both parallel lists, clearing the handle
// before the raw removal and resizing the active snapshot to match.
void ObjectsGame_Z::RemoveGameObject(const ObjectMove_ZHdl& mover)
{
    if (!mover.IsValid()) return;
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        if (m_Objects[i].GetPtr() != mover.GetPtr()) continue;
        m_Objects[i] = ObjectMove_ZHdl();
        m_Objects.Remove(i);
        m_ObjectFlags.Remove(i);
        m_ActiveSnapshot.SetSize(m_Objects.GetSize());
        return;
    }
}

void ObjectsGame_Z::AddGamePlayAnim(const PlayAnim_ZHdl& p)
{
    AddOnce(m_PlayAnims, p);
    // One scratch entry per player, so that the skeleton pass never grows them.
    const s32 n = m_PlayAnims.GetSize();
    // Reserves only grow. For example, with 5 players and 4 reserved, all four scratch lists
    // reserve 5, and removing players never shrinks them.
    if (m_FrameSkels.GetReservedSize() < n) {
        m_FrameSkels.SetReserve(n);
        m_FrameNodes.SetReserve(n);
        m_FrameAgents.SetReserve(n);
        m_FrameSpheres.SetReserve(n);
    }
}

void ObjectsGame_Z::RemoveGamePlayAnim(const PlayAnim_ZHdl& p) { RemoveOne(m_PlayAnims, p); }
void ObjectsGame_Z::AddGamePlayParticles(const PlayParticles_ZHdl& p) { AddOnce(m_PlayParticles, p); }
void ObjectsGame_Z::RemoveGamePlayParticles(const PlayParticles_ZHdl& p) { RemoveOne(m_PlayParticles, p); }
void ObjectsGame_Z::AddGameNode(const Node_ZHdl& n) { AddOnce(m_Nodes, n); }
void ObjectsGame_Z::RemoveGameNode(const Node_ZHdl& n) { RemoveOne(m_Nodes, n); }

bool ObjectsGame_Z::FindGameObjectByName(const Name_Z& name, ObjectsMove_ZHdl* out)
{
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        ObjectMove_Z* m = m_Objects[i];
        // Only movers tagged GAMEOBJ_OBJECTS are searched, and the first name match wins. out may
        // be null to test for presence alone.
        if (!m || !(m_ObjectFlags[i] & GAMEOBJ_OBJECTS) || !(m->GetName() == name)) continue;
        if (out) *out = ObjectsMove_ZHdl(m->GetHandle());
        return true;
    }
    return false;
}

// ---- Activation --------------------------------------------------------------------------

void ObjectsGame_Z::ActionOnDeactivate()
{
    // Movers flagged GAMEOBJ_KEEP stay active while the game is deactivated. Every anim and
    // particle player is deactivated regardless.
    for (s32 i = 0; i < m_Objects.GetSize(); ++i)
        if (!(m_ObjectFlags[i] & GAMEOBJ_KEEP))
            if (ObjectMove_Z* m = m_Objects[i]) m->Deactivate();
    for (auto& h : m_PlayAnims) if (PlayAnim_Z* p = h) p->Deactivate();
    for (auto& h : m_PlayParticles) if (PlayParticles_Z* p = h) p->Deactivate();
}

void ObjectsGame_Z::Reset()
{
    for (auto& h : m_PlayParticles) if (PlayParticles_Z* p = h) p->Reset();
    for (auto& h : m_PlayAnims) {
        PlayAnim_Z* p = h;
        if (!p) continue;
        p->Reset();
        // CHANNEL_KEEP_PREVIOUS is set on every channel after the player's own Reset, so that
        // reset cannot clear it.
        for (s32 c = 0; c < PlayAnim_Z::NB_CHANNELS; ++c) p->GetChannel(c).m_Flags |= PlayAnim_Z::CHANNEL_KEEP_PREVIOUS;
    }
    Game_Z* g = m_Game;
    World_Z* world = g ? static_cast<World_Z*>(g->GetWorld()) : nullptr;
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        ObjectMove_Z* m = m_Objects[i];
        if (!m) continue;
        m->Reset();
        // Single-object movers whose first object is 0 and that use MOVE_COL_VOLUME get their
        // collision volume rebuilt at their reset position.
        if (!(m_ObjectFlags[i] & GAMEOBJ_OBJECTS) && m->GetFirstObject() == 0 &&
            m->IsFlagEnable(MOVE_COL_VOLUME)) {
            const Vec3f p = m->GetPos(0);
            m->UpdateCollisionVolume(world, p, p, 0, 1);
        }
    }
}

// ---- The frame pass ----------------------------------------------------------------------

void ObjectsGame_Z::Update(f32 dt)
{
    // Collectables pop first, then visibility, then the active snapshot, then the move and finally
    // skeleton collision. Because of this order, movers that visibility switches this frame are
    // moved or skipped this very frame.
    Game_Z* g = m_Game;
    World_Z* world = g ? static_cast<World_Z*>(g->GetWorld()) : nullptr;
    if (world) world->PopCollectable(dt);
    UpdateVisibility();
    // The snapshot fixes which movers MoveObjects handles. A mover activated or deactivated during
    // the move keeps its snapshot bit until the next frame.
    m_ActiveSnapshot.SetSize(m_Objects.GetSize());
    m_ActiveSnapshot.ClearAllBits();
    for (s32 i = 0; i < m_Objects.GetSize(); ++i)
        if (ObjectMove_Z* m = m_Objects[i])
            if (m->IsActive()) m_ActiveSnapshot.SetBit(i);
    MoveObjects(world, dt);
    UpdateSkelCollision(world);
}

s32 ObjectsGame_Z::GatherViews(View_Z* views)
{
    Renderer_Z* r = gData.m_pRenderer;
    // With no renderer, or a negative first viewport, no views are gathered.
    if (!r || m_nFirstVp < 0) return 0;
    s32 n = 0;
    // At most MAX_VIEWS views are taken from the m_nNbVp viewports starting at m_nFirstVp.
    // Viewports without a camera, camera world matrix or frustum are skipped, and each frustum is
    // refreshed before use.
    for (s32 v = 0; v < m_nNbVp && n < MAX_VIEWS; ++v) {
        Viewport_Z* vp = r->GetViewport(m_nFirstVp + v);
        Node_Z* camera = vp ? static_cast<Node_Z*>(vp->GetCamera()) : nullptr;
        if (!camera || !camera->GetWorldMatrix()) continue;
        vp->UpdateFrustrum();
        Frustrum_Z* f = vp->GetFrustrum();
        if (!f) continue;
        views[n++] = {f, camera->GetInverseWorldMatrix()};
    }
    return n;
}

bool ObjectsGame_Z::IsSeen(const View_Z* views, s32 nbViews, const Sphere_Z& sphere)
{
    // True when the sphere meets any gathered view. With zero views nothing is seen.
    for (s32 v = 0; v < nbViews; ++v) {
        unsigned long flags = 0;
        if (Viewport_Z::SphereVsFrustrum(*views[v].m_pFrustrum, *views[v].m_pToCamera, sphere, flags)) return true;
    }
    return false;
}

void ObjectsGame_Z::UpdateVisibility()
{
    View_Z views[MAX_VIEWS];
    // With no views every sphere counts as unseen, so every agent not flagged player or keep is
    // suspended and every other mover is deactivated.
    const s32 nbViews = GatherViews(views);
    Sphere_Z s;
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        if (m_ObjectFlags[i] & (GAMEOBJ_PLAYER | GAMEOBJ_KEEP)) continue;
        ObjectMove_Z* m = m_Objects[i];
        if (!m) continue;
        // A mover that cannot give a world sphere counts as unseen.
        const bool seen = m->GetBSphereInWorld(s) && IsSeen(views, nbViews, s);
        // A mover with an agent is culled through the agent's Suspend and Restore. Only movers
        // without an agent are activated or deactivated directly.
        if (ABC_Agent* a = AgentOf(m->GetAgent())) {
            if (seen) a->Restore();
            else a->Suspend();
        } else if (seen) {
            m->Activate();
        } else {
            m->Deactivate();
        }
    }
    for (s32 i = 0; i < m_Nodes.GetSize(); ++i) {
        Node_Z* n = m_Nodes[i];
        ABC_Agent* a = n ? AgentOf(n->GetAgent()) : nullptr;
        // Nodes without an agent or without an object sphere are left as they are.
        if (!a || !NodeSphereInWorld(n, s)) continue;
        if (IsSeen(views, nbViews, s)) a->Restore();
        else a->Suspend();
    }
    for (s32 i = 0; i < m_PlayParticles.GetSize(); ++i) {
        PlayParticles_Z* p = m_PlayParticles[i];
        Node_Z* n = p ? static_cast<Node_Z*>(p->GetNode()) : nullptr;
        ABC_Agent* a = n ? AgentOf(n->GetAgent()) : nullptr;
        ObjectDatas_Z* data = n ? static_cast<ObjectDatas_Z*>(n->GetObjectDatas()) : nullptr;
        if (!a || !data) continue;
        // The sphere from the node's object data is tested as returned, with no matrix applied
        // here.
        if (IsSeen(views, nbViews, data->GetBSphere())) a->Restore();
        else a->Suspend();
    }
}

void ObjectsGame_Z::MoveObjects(World_Z* world, f32 dt)
{
    // a, b and c are scratch vectors reused for every object of both passes.
    Vec3f a, b, c;
    // Single-object movers first.
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        // Single-object movers run first. Each one computes its new position, turns off its own
        // collision, collides, updates, updates its node and shadow, and then restores its
        // collision.
        if ((m_ObjectFlags[i] & GAMEOBJ_OBJECTS) || !m_ActiveSnapshot.GetBit(i)) continue;
        ObjectMove_Z* m = m_Objects[i];
        if (!m) continue;
        // A stopped mover computes its new position with a zero step, while collision and update
        // still get the full dt.
        const f32 step = m->IsFlagEnable(MOVE_STOPPED) ? 0.0f : dt;
        Node_ZHdl node = m->GetNodeObject(0);
        const Vec3f pos = m->GetPos(0);
        m->ComputeNewPos(pos, a, b, step, 0);
        // Single-object movers pass a + b on as c, while the multi-object loop below passes a
        // alone.
        c = a + b;
        m->DisableCollision(dt, 0);
        m->UpdateCollision(world, pos, a, c, b, dt, 0);
        m->Update(pos, a, c, dt, 0);
        if (Node_Z* n = node) n->Update();
        m->UpdateShadow(world, dt, 0);
        m->RestoreCollision(0);
    }
    // Then the multi-object movers, object by object.
    for (s32 i = 0; i < m_Objects.GetSize(); ++i) {
        if (!(m_ObjectFlags[i] & GAMEOBJ_OBJECTS) || !m_ActiveSnapshot.GetBit(i)) continue;
        ObjectMove_Z* m = m_Objects[i];
        if (!m) continue;
        // Objects are walked as a chain from GetFirstObject until a negative index.
        for (s32 k = m->GetFirstObject(); k >= 0; k = m->GetNextObject(k)) {
            const Vec3f pos = m->GetPos(k);
            m->ComputeNewPos(pos, a, b, dt, k);
            c = a;
            m->DisableCollision(dt, k);
            m->UpdateCollision(world, pos, a, c, b, dt, k);
            // Its own collision may have removed the object.
            if (!m->IsObject(k)) continue;
            m->Update(pos, a, c, dt, k);
            Node_ZHdl node = m->GetNodeObject(k);
            if (Node_Z* n = node) n->Update();
            m->UpdateShadow(world, dt, k);
            m->RestoreCollision(k);
        }
    }
}
