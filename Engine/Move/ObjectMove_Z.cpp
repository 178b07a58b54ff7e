// ObjectMove_Z: state, placement and the per-frame update
#include "Move/ObjectMove_Z.h"
#include "Agents/ABC_Agent.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/EngineParameters.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectDatas_Z.h"

ObjectMove_Z::ObjectMove_Z() = default;

// Every handle is released and every per-object start array is emptied.
ObjectMove_Z::~ObjectMove_Z()
{
    m_Node = Node_ZHdl();
    m_Agent = BaseObject_ZHdl();
    m_OwnerNoCollision = ObjectMove_ZHdl();
    m_Game = BaseObject_ZHdl();
    m_StartFather.Flush();
    m_StartTrans.Flush();
    m_StartRot.Flush();
    m_StartScale.Flush();
    m_CollideData.Flush();
}

void ObjectMove_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void ObjectMove_Z::Init()
{
    Manipulator_Z::Init();
    m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f);
    m_LastAccel = Vec3f(0.0f, 0.0f, 0.0f);
    // Init runs on a fresh mover; the kind bits of the subclasses' constructors stay.
    m_MoveFlags = MOVE_FLAGS_DEFAULT | (m_MoveFlags & (MOVE_LOD_MOVE | MOVE_OBJECTS));
    // A negative height makes UpdateShadow start with a 2-unit probe: -1 plus 0.1 is below zero.
    m_fShadowHeight = -1.0f;
    m_Node = Node_ZHdl();
    m_OwnerNoCollision = ObjectMove_ZHdl();
    SetGroup(ACTIVABLE_GROUP_MOVE);
    // One slot for object 0 in each start array and in the collide data.
    m_StartTrans.SetSize(1);
    m_StartRot.SetSize(1);
    m_StartScale.SetSize(1);
    m_StartFather.SetSize(1);
    m_CollideData.SetSize(1);
    m_StartTrans[0] = Vec3f(0.0f, 0.0f, 0.0f);
    m_StartRot[0] = Quat(1.0f, 0.0f, 0.0f, 0.0f);
    m_StartScale[0] = Vec3f(1.0f, 1.0f, 1.0f);
    m_CollideData[0] = ObjectMoveCollData_Z();
}

int ObjectMove_Z::MarkHandles()
{
    // When the base refuses, nothing here is marked and 0 is returned.
    if (!Manipulator_Z::MarkHandles()) return 0;
    if (BaseObject_Z* n = m_Node) n->MarkHandles();
    if (BaseObject_Z* o = m_OwnerNoCollision) o->MarkHandles();
    for (auto& f : m_StartFather)
        if (BaseObject_Z* n = f) n->MarkHandles();
    return 1;
}

// Puts the node back at its stored start, then clears motion, the thrower and the flags the same
// way Init does.
void ObjectMove_Z::Reset()
{
    RestoreStartingPos(0);
    m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f);
    m_LastAccel = Vec3f(0.0f, 0.0f, 0.0f);
    m_OwnerNoCollision = ObjectMove_ZHdl();
    m_MoveFlags = MOVE_FLAGS_DEFAULT | (m_MoveFlags & (MOVE_LOD_MOVE | MOVE_OBJECTS));
    m_fShadowHeight = -1.0f;
}

// This overload only zeroes the speed.
void ObjectMove_Z::Update(f32) { m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f); }

void ObjectMove_Z::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, f32, s32) { SetPos(newPos, 0); }

void ObjectMove_Z::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& front, f32 dt, s32)
{
    // Clears MOVE_FRAME_BITS_LOW and every high-word bit outside MOVE_MODE_HIGH_BITS. The other
    // low-word bits stay.
    m_MoveFlags &= ~(MOVE_FRAME_BITS_LOW | ~(MOVE_MODE_HIGH_BITS | 0xFFFFFFFFull));
    // The step uses the last speed unchanged. For example, speed (0,-2,0) with dt 0.5 lowers the
    // position by 1.
    newPos = pos + m_LastSpeed * dt;
    Node_Z* n = m_Node;
    if (n && n->GetWorldMatrix()) {
        const Mat3x3& r = n->GetRotInWorld();
        // Front is the third row of the world rotation; without a world matrix it is +Z.
        front = Vec3f(r.m[2][0], r.m[2][1], r.m[2][2]);
    } else {
        front = Vec3f(0.0f, 0.0f, 1.0f);
    }
}

// The node argument is ignored; the data always goes to object 0's slot, and 0 is returned.
s32 ObjectMove_Z::SetCollideData(const Node_ZHdl&, const ObjectMoveCollData_Z& data)
{
    SetCollideData(data, 0);
    return 0;
}

void ObjectMove_Z::SetCollideData(const ObjectMoveCollData_Z& data, s32 obj)
{
    if (m_CollideData.GetSize() == 0) m_CollideData.SetSize(1);
    m_CollideData[ObjIndex(obj)] = data;
}

bool ObjectMove_Z::GetBSphereInWorld(Sphere_Z& out)
{
    Node_Z* n = m_Node;
    Object_Z* o = n ? static_cast<Object_Z*>(n->GetObject()) : nullptr;
    // Without a node, matrix or object, the result is a zero-radius sphere at GetPos, which is the
    // origin when there is no node. It still returns true.
    if (!n || !n->GetWorldMatrix() || !o) {
        out = Sphere_Z(GetPos(0), 0.0f);
        return true;
    }
    const Mat4x4& m = *n->GetWorldMatrix();
    auto place = [&m](const Sphere_Z& s) {
        return Sphere_Z(m * s.m_Center, s.m_Radius * Vec3f(m.m[2][0], m.m[2][1], m.m[2][2]).GetNorm());
    };
    out = place(o->GetBSphere());
    ObjectDatas_Z* d = n->GetObjectDatas();
    // With the shadow flag on, the object-data sphere is added so the bounds include it.
    if ((m_MoveFlags & MOVE_SHADOW) && d && d->IsBSphere(n, nullptr, nullptr)) out = out + place(d->GetBSphere());
    return true;
}

// The agent is taken from the node, and the start is stored now so that RestoreStartingPos has
// something to return to.
void ObjectMove_Z::SetNodeObject(Node_ZHdl& node)
{
    m_Node = node;
    if (Node_Z* n = m_Node) m_Agent = n->GetAgent();
    StoreStartingPos(0);
}

// ---- Node access -------------------------------------------------------------------------

bool ObjectMove_Z::IsNodeFlag(u32 flags, s32)
{
    Node_Z* n = m_Node;
    return n && (n->GetFlags() & flags);
}
void ObjectMove_Z::SetNodeFlag(u32 flags, s32)
{
    // Replaces all node flags rather than adding to them. Every helper here acts on m_Node
    // whatever obj is.
    if (Node_Z* n = m_Node) n->SetFlags(flags);
}
void ObjectMove_Z::EnableNodeFlag(u32 flags, s32)
{
    if (Node_Z* n = m_Node) n->SetFlags(n->GetFlags() | flags);
}
void ObjectMove_Z::DisableNodeFlag(u32 flags, s32)
{
    if (Node_Z* n = m_Node) n->SetFlags(n->GetFlags() & ~flags);
}

Vec3f ObjectMove_Z::GetPos(s32)
{
    Node_Z* n = m_Node;
    return n ? n->GetWorldTranslation() : Vec3f(0.0f, 0.0f, 0.0f);
}

f32 ObjectMove_Z::GetScale(s32)
{
    Node_Z* n = m_Node;
    if (!n || !n->GetWorldMatrix()) return 1.0f;
    const Mat4x4& m = *n->GetWorldMatrix();
    // The scale is the length of the matrix's first column; without a matrix it is 1.
    return Vec3f(m.m[0][0], m.m[1][0], m.m[2][0]).GetNorm();
}

Quat ObjectMove_Z::GetRot(s32)
{
    Node_Z* n = m_Node;
    if (!n) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return Quat(n->GetRotInWorld());
}

void ObjectMove_Z::SetPos(const Vec3f& pos, s32)
{
    if (Node_Z* n = m_Node) n->SetFromWorldTrans(pos);
}
void ObjectMove_Z::SetPosAndRot(const Vec3f& pos, const Quat& rot, s32)
{
    if (Node_Z* n = m_Node) n->SetFromWorldTransRot(pos, rot);
}
void ObjectMove_Z::SetPosAndScale(const Vec3f& pos, f32 scale, s32)
{
    if (Node_Z* n = m_Node) n->SetFromWorldTransScale(pos, scale);
}
void ObjectMove_Z::SetPosRotAndScale(const Vec3f& pos, const Quat& rot, f32 scale, s32)
{
    if (Node_Z* n = m_Node) n->SetFromWorldTransRotScale(pos, rot, scale);
}
void ObjectMove_Z::SetScale(f32 scale, s32)
{
    if (Node_Z* n = m_Node) n->SetFromWorldScale(scale);
}

// ---- Starting positions and links --------------------------------------------------------

void ObjectMove_Z::StoreStartingPos(s32 obj)
{
    Node_Z* n = GetNodeObject(obj);
    if (!n) return;
    if (m_StartTrans.GetSize() == 0) {
        m_StartTrans.SetSize(1);
        m_StartRot.SetSize(1);
        m_StartScale.SetSize(1);
        m_StartFather.SetSize(1);
    }
    // An index outside the arrays falls back to slot 0.
    const s32 k = obj > 0 && obj < m_StartTrans.GetSize() ? obj : 0;
    // Local transform and father are stored, not world ones.
    m_StartTrans[k] = n->GetTranslation();
    m_StartRot[k] = n->GetRotation();
    m_StartScale[k] = n->GetScale();
    m_StartFather[k] = n->GetFather();
}

void ObjectMove_Z::ParentLink(s32 obj)
{
    Node_Z* n = GetNodeObject(obj);
    if (!n || m_StartFather.GetSize() == 0) return;
    const s32 k = obj > 0 && obj < m_StartFather.GetSize() ? obj : 0;
    Node_Z* stored = m_StartFather[k];
    if (n->GetFather().GetPtr() == stored) return;
    // NOTE: a node is never taken out of its tree into none or into another: a stored father
    // that is gone (or was none), the node itself, or one no longer in the node's tree (taken
    // out of its world) leaves the node where it is. A node out of any tree goes back.
    if (!stored || stored == n) return;
    // Roots are compared only when the node has a father; a node out of any tree is always
    // relinked.
    if (n->GetFather().IsValid()) {
        Node_ZHdl mine = n->GetRoot(), theirs = stored->GetRoot();
        if (!mine.IsValid() || mine.GetPtr() != theirs.GetPtr()) return;
    }
    // The extra handle keeps the node alive between Remove and AddSon.
    Node_ZHdl keep = GetNodeObject(obj);
    n->Remove(0);
    stored->AddSon(keep, 1);
}

void ObjectMove_Z::RestoreStartingPos(s32 obj)
{
    // The effective speed is cleared even when there is no node to restore.
    GetLastEffectiveSpeed(obj) = Vec3f(0.0f, 0.0f, 0.0f);
    Node_Z* n = GetNodeObject(obj);
    if (!n || m_StartTrans.GetSize() == 0) return;
    // Relinking comes before the local transform is set, so the stored local values apply under
    // the stored father.
    ParentLink(obj);
    const s32 k = obj > 0 && obj < m_StartTrans.GetSize() ? obj : 0;
    n->SetTranslation(m_StartTrans[k]);
    n->SetRotation(m_StartRot[k]);
    n->SetScale(m_StartScale[k]);
    n->Changed();
    n->Update();
}

void ObjectMove_Z::ChangeLink(const Node_ZHdl& node, Node_Z* father, char update)
{
    Node_Z* n = node;
    // Nodes flagged NODE_LINK_LOCKED never change father here.
    if (!n || !father || (n->GetFlags() & NODE_LINK_LOCKED)) return;
    Node_ZHdl keep = node;
    n->Remove(0);
    father->AddSon(keep, 1);
    if (update) n->Update();
}

void ObjectMove_Z::FatherUnLinked(long obj)
{
    Node_Z* n = GetNodeObject(s32(obj));
    if (n && !(n->GetFlags() & NODE_LINK_LOCKED)) {
        Node_ZHdl keep = GetNodeObject(s32(obj));
        Node_ZHdl root = n->GetRoot();
        n->Remove(0);
        // The node is hung from its tree's root; when it is the root itself, it stays detached.
        if (Node_Z* r = root; r && r != n) r->AddSon(keep, 1);
        n->Update();
    }
    // Gravity is set as the effective acceleration even when the node is locked.
    GetLastEffectiveAccel(s32(obj)) = Vec3f(0.0f, -9.8f, 0.0f);
}

void ObjectMove_Z::Abort()
{
    m_LastAccel = Vec3f(0.0f, 0.0f, 0.0f);
    m_LastSpeed = Vec3f(0.0f, 0.0f, 0.0f);
    // The abort message is sent once, because the thrown flag is cleared right after.
    if (m_MoveFlags & MOVE_THROWN) {
        SendTo(this, GetAgentPtr(), MOVE_MSG_ABORT, NO_PARAM);
        m_MoveFlags &= ~MOVE_THROWN;
    }
}

bool ObjectMove_Z::IsSequenced()
{
    Node_Z* n = m_Node;
    return n && (n->GetFlags() & MOVE_NODE_SEQUENCED) && !(n->GetFlags() & MOVE_NODE_SEQUENCE_ABORTED);
}

// ---- Helpers -----------------------------------------------------------------------------

ABC_Agent* ObjectMove_Z::GetAgentPtr() const { return dynamic_cast<ABC_Agent*>(m_Agent.GetPtr()); }

ABC_Agent* ObjectMove_Z::AgentOfNode(Node_Z* node)
{
    return node ? dynamic_cast<ABC_Agent*>(node->GetAgent().GetPtr()) : nullptr;
}

void ObjectMove_Z::SendTo(BaseObject_Z* sender, ABC_Agent* receiver, int id, f32 param)
{
    if (sender && receiver) sender->Send(id, receiver, param);
}

f32 ObjectMove_Z::GetSlopeLimit()
{
    ABC_ScriptManager* sm = gData.m_pScriptManager;
    EngineParameters* p = sm ? sm->GetCurrentEngineParameters() : nullptr;
    // Engine parameter 0 is used when set; otherwise 0.707 is the default.
    return p && p->IsSet(0) ? p->GetParam(0) : 0.707f;
}
