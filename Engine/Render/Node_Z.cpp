/*
 * Keeps scene-graph nodes in a tree of handle links (father, head son, previous and next brother).
 * Each node has a local translation, rotation and scale and a cached world matrix. That matrix and
 * its inverse live either in two slots of the shared matrix pool or in a pair the node owns, so
 * the pointers are re-derived before use. Changed flags a node and marks its fathers with
 * NODE_SON_CHANGED. Update, run from the top, walks down to the changed nodes, rebuilds their
 * world transforms, refreshes object and object data, and files the node into its world's display,
 * omni or collision grid. Tree edits such as AddSon and Remove can keep world placement by going
 * through the lazily recomputed inverse matrices. Every walk along brothers or fathers is cut
 * after ChainBound() steps.
 */
#include "Render/Node_Z.h"
#include "Collision/SeadHandle_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SystemObjects_Z.h"
#include "Render/ObjectHooks_Z.h"
#include "Render/Omni_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/World_Z.h"
#include "Render/WorldManager_Z.h"
#include "Render/Object_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/Light_Z.h"
#include "Render/HFog_Z.h"
#include "Core/UserDefine_Z.h"
#include <initializer_list>

namespace {

// Squared distance under which SetFromWorld* leaves the translation alone: one float step
// below the one nearest to 1e-8.
constexpr f32 TRANSLATION_THRESHOLD = 9.999999e-9f;

// This is the length of the row's first three entries. With BuildLocal's layout, that is the scale
// on that axis; for example, row (0, 3, 0) gives 3.
f32 RowLength(const Mat4x4& m, int row)
{
    return Vec3f(m.m[row][0], m.m[row][1], m.m[row][2]).GetNorm();
}

f32 ColumnLength(const Mat4x4& m, int col)
{
    return Vec3f(m.m[0][col], m.m[1][col], m.m[2][col]).GetNorm();
}

// The order MinX, MinZ, MaxX, MaxZ is the record's order.
void ReadRect(void** ppData, Rect_Z& r)
{
    Sys_Z::Read(ppData, r.m_MinX);
    Sys_Z::Read(ppData, r.m_MinZ);
    Sys_Z::Read(ppData, r.m_MaxX);
    Sys_Z::Read(ppData, r.m_MaxZ);
}

// Reads every element row by row, whatever the matrix size.
template <class M> void ReadMatrix(void** ppData, M& m)
{
    for (auto& row : m.m)
        for (f32& v : row) Sys_Z::Read(ppData, v);
}

// Longest sound father or brother chain: each step meets another live object.
s32 ChainBound()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    // Without a class manager, the bound is 1 << 24 = 16777216 nodes.
    return cm ? cm->GetTableSize() : (1 << 24);
}

// The nodes from first along next-brother links (Up: along father links). A chain that
// loops (only a corrupt record makes one, and World_Z::CheckTree refuses its world) is cut
// after ChainBound() nodes instead of hanging the walk.
template <bool Up> class NodeChain {
public:
    explicit NodeChain(Node_Z* first) : m_pFirst(first) {}
    struct Iter {
        Node_Z* node;
        s32     left;
        Node_Z* operator*() const { return node; }
        Iter& operator++()
        {
            // left counts down from the bound; when it reaches 0 the node becomes null, which
            // equals end(). Example: with a bound of 3 the walk yields three nodes, and the third
            // increment takes left from 1 to 0 and ends it. A null link also ends the walk.
            node = --left > 0 ? (Node_Z*)(Up ? node->GetFather() : node->GetNextBrother()) : nullptr;
            return *this;
        }
        // Only the node is compared, so any iterator that reaches null equals end().
        bool operator!=(const Iter& other) const { return node != other.node; }
    };
    // A null first node gives begin() == end(), so the walk is empty.
    Iter begin() const { return {m_pFirst, ChainBound()}; }
    Iter end() const { return {nullptr, 0}; }

private:
    Node_Z* m_pFirst;
};
using Brothers = NodeChain<false>;
using Fathers = NodeChain<true>;

// The last node of the father chain from n; cut reports a chain that loops.
Node_Z* TopOf(Node_Z* n, bool& cut)
{
    // Fathers(n) yields n itself first, so a node without a father gives top = n and steps = 1.
    Node_Z* top = n;
    s32 steps = 0;
    for (Node_Z* f : Fathers(n)) {
        top = f;
        ++steps;
    }
    // The walk is treated as cut only if it used the whole bound and the last node still has a
    // father.
    cut = steps >= ChainBound() && top->GetFather().IsValid();
    return top;
}

} // namespace

// ---------------------------------------------------------------- life cycle

Node_Z::Node_Z()
    : m_Translation(VEC3F_NULL), m_Rotation(QUAT_NULL), m_Scale(1.0f, 1.0f, 1.0f)
{
    m_RotInWorld.SetIdentity();
    m_InvRotInWorld.SetIdentity();
    // Takes two pool slots. If the second cannot be had, the first is given back, so a node holds
    // both slots or none. Without slots, the node allocates its own pair of identity matrices
    // below.
    if (Mat4x4Buffer_Z* pool = gData.m_pMatrixBuffer) {
        m_WorldMatrixSlot = pool->GetNewMatrix();
        m_InvMatrixSlot = m_WorldMatrixSlot >= 0 ? pool->GetNewMatrix() : s16(-1);
        if (m_InvMatrixSlot < 0 && m_WorldMatrixSlot >= 0) {
            pool->RemoveMatrix(m_WorldMatrixSlot);
            m_WorldMatrixSlot = -1;
        }
    }
    if (m_WorldMatrixSlot < 0) {
        m_pOwnMatrices = new Mat4x4[2];
        m_pOwnMatrices[0].SetIdentity();
        m_pOwnMatrices[1].SetIdentity();
    }
    DeriveMatrixPointers();
}

Node_Z::~Node_Z()
{
    // NOTE: the node leaves its world's grids here, so no grid keeps a pointer to it.
    UnRef();
    m_Agent = BaseObject_ZHdl();
    m_Father = Node_ZHdl();
    m_NextBrother = Node_ZHdl();
    m_PrevBrother = Node_ZHdl();
    m_HeadSon = Node_ZHdl();
    m_Object = Object_ZHdl();
    m_Flags |= NODE_CHANGED;
    m_ObjectDatas = ObjectDatas_ZHdl();
    m_Flags |= NODE_CHANGED;
    m_Light = Light_ZHdl();
    m_Fog = HFog_ZHdl();
    // Slots go back to the pool only while a pool exists. Owned matrices are deleted below, and
    // both pointers are cleared.
    if (Mat4x4Buffer_Z* pool = gData.m_pMatrixBuffer) {
        pool->RemoveMatrix(m_WorldMatrixSlot);
        pool->RemoveMatrix(m_InvMatrixSlot);
    }
    m_pWorldMatrix = m_pInvWorldMatrix = nullptr;
    delete[] m_pOwnMatrices;
    m_pOwnMatrices = nullptr;
}

// Owned matrices win when present. If the pool is missing and the node had slots, it switches to
// fresh identity matrices: the pool contents are not kept and both slots become -1. Otherwise both
// pointers are fetched from the pool by slot index.
void Node_Z::DeriveMatrixPointers()
{
    Mat4x4Buffer_Z* pool = gData.m_pMatrixBuffer;
    if (m_pOwnMatrices || !pool) {
        if (!m_pOwnMatrices) {   // the pool went away: keep the matrices alive in the node
            m_pOwnMatrices = new Mat4x4[2];
            m_pOwnMatrices[0].SetIdentity();
            m_pOwnMatrices[1].SetIdentity();
            m_WorldMatrixSlot = m_InvMatrixSlot = -1;
        }
        m_pWorldMatrix = &m_pOwnMatrices[0];
        m_pInvWorldMatrix = &m_pOwnMatrices[1];
        return;
    }
    m_pWorldMatrix = pool->GetMatrix(m_WorldMatrixSlot);
    m_pInvWorldMatrix = pool->GetMatrix(m_InvMatrixSlot);
}

void Node_Z::Load(void** ppData)
{
    BaseObject_Z::Load(ppData);
    ClassManager_Z::LoadLink(m_Father, ppData);
    ClassManager_Z::LoadLink(m_HeadSon, ppData);
    ClassManager_Z::LoadLink(m_PrevBrother, ppData);
    ClassManager_Z::LoadLink(m_NextBrother, ppData);
    ClassManager_Z::LoadLink(m_Object, ppData);
    BaseObject_ZHdl data;
    // The object data is a nested object loaded in place. On failure, whatever handle it produced
    // is kept and the rest of the record is not read.
    const bool ok = LoadNestedObject_Z(data, ppData, Name_Z("ObjectData"), "Node");
    m_ObjectDatas = data;
    if (!ok) return;
    ClassManager_Z::LoadLink(m_Light, ppData);
    ClassManager_Z::LoadLink(m_Fog, ppData);
    ClassManager_Z::LoadLink(m_UserDefine, ppData);
    ReadMatrix(ppData, m_RotInWorld);
    ReadMatrix(ppData, m_InvRotInWorld);
    Sys_Z::Read(ppData, m_Translation);
    Sys_Z::Read(ppData, m_DisplayEntry);
    // The quaternion is stored w first.
    Sys_Z::Read(ppData, m_Rotation.w);
    Sys_Z::Read(ppData, m_Rotation.x);
    Sys_Z::Read(ppData, m_Rotation.y);
    Sys_Z::Read(ppData, m_Rotation.z);
    Sys_Z::Read(ppData, m_Scale);
    Sys_Z::Read(ppData, m_CollisionEntry);
    Sys_Z::Read(ppData, m_SoundRangeIn);
    Sys_Z::Read(ppData, m_SoundRangeOut);
    ReadRect(ppData, m_DisplayCells);
    ReadRect(ppData, m_CollisionCells);
    Sys_Z::Read(ppData, m_Flags);
    m_Flags &= ~NODE_ZONE_MARK;   // NOTE: a stored zone mark would hide the node from every zone query
    // Runs before the two matrix reads so they land in the node's current storage.
    DeriveMatrixPointers();
    ReadMatrix(ppData, *m_pWorldMatrix);
    ReadMatrix(ppData, *m_pInvWorldMatrix);
}

void Node_Z::EndLoad()
{
    // Links are only read by Load, so resolution of all eight links must come first. The self-link
    // check below needs resolved pointers.
    ResolveLink_Z<Node_Z>(m_Father, "Node", m_Name, "father");
    ResolveLink_Z<Node_Z>(m_HeadSon, "Node", m_Name, "head son");
    ResolveLink_Z<Node_Z>(m_PrevBrother, "Node", m_Name, "previous brother");
    ResolveLink_Z<Node_Z>(m_NextBrother, "Node", m_Name, "next brother");
    ResolveLink_Z<Object_Z>(m_Object, "Node", m_Name, "object");
    ResolveLink_Z<Light_Z>(m_Light, "Node", m_Name, "light");
    ResolveLink_Z<HFog_Z>(m_Fog, "Node", m_Name, "fog");
    ResolveLink_Z<UserDefine_Z>(m_UserDefine, "Node", m_Name, "user define");
    // NOTE: a node linked to itself in the tree would make every walk endless.
    for (Node_ZHdl* link : {&m_Father, &m_HeadSon, &m_PrevBrother, &m_NextBrother}) {
        if ((Node_Z*)*link != this) continue;
        ConsoleReport("Node %08X: linked to itself; link ignored", m_Name.m_ID);
        *link = Node_ZHdl();
    }
}

void Node_Z::AfterEndLoad()
{
    // Expects EndLoad to have resolved m_Object. A node without a light gets the default light,
    // but only when SystemObjects_Z is available.
    if (ObjectDatas_Z* data = m_ObjectDatas) data->UpdatePointers(m_Object, 0);
    if (SystemObjects_Z* sd = SystemObjects_Z::Get(); sd && !m_Light.IsValid()) m_Light = sd->GetDefaultLight();
}

int Node_Z::MarkHandles()
{
    if (!MarkOwn()) return 0;
    // The following brothers are marked one after the other rather than each from the one
    // before, so a long son list does not nest calls; an already marked brother ends it.
    for (Node_Z* b = m_NextBrother; b && b->MarkOwn(); b = b->m_NextBrother) {}
    return 1;
}

int Node_Z::MarkOwn()
{
    // Marks the object, object data, head son, light, fog, agent and user define. The head son's
    // MarkHandles marks its following brothers, so the whole subtree is reached, with nesting as
    // deep as the tree. Father and previous brother are not followed from here.
    if (!BaseObject_Z::MarkHandles()) return 0;
    if (BaseObject_Z* o = m_Object) o->MarkHandles();
    if (BaseObject_Z* o = m_ObjectDatas) o->MarkHandles();
    if (BaseObject_Z* o = m_HeadSon) o->MarkHandles();
    if (BaseObject_Z* o = m_Light) o->MarkHandles();
    if (BaseObject_Z* o = m_Fog) o->MarkHandles();
    if (BaseObject_Z* o = m_Agent) o->MarkHandles();
    if (BaseObject_Z* o = m_UserDefine) o->MarkHandles();
    return 1;
}

// ---------------------------------------------------------------- transforms

Vec3f Node_Z::GetWorldTranslation() const
{
    // Row 3 holds the translation, as laid out by BuildLocal.
    return Vec3f(m_pWorldMatrix->m[3][0], m_pWorldMatrix->m[3][1], m_pWorldMatrix->m[3][2]);
}

Mat4x4* Node_Z::GetInverseWorldMatrix()
{
    // NODE_INV_MATRIX_DIRTY is set by Update on a move, by InitNode and by Clone. The inverse is
    // recomputed only on the first request after that.
    if (m_Flags & NODE_INV_MATRIX_DIRTY) {
        DeriveMatrixPointers();
        Inverse2(*m_pWorldMatrix, *m_pInvWorldMatrix);
        m_Flags &= ~NODE_INV_MATRIX_DIRTY;
    }
    return m_pInvWorldMatrix;
}

const Mat3x3& Node_Z::GetInverseRotInWorld()
{
    // Same lazy scheme for the rotation, driven by NODE_INV_ROT_DIRTY.
    if (m_Flags & NODE_INV_ROT_DIRTY) {
        Inverse(m_RotInWorld, m_InvRotInWorld);
        m_Flags &= ~NODE_INV_ROT_DIRTY;
    }
    return m_InvRotInWorld;
}

// Rows 0 to 2: the rotation's rows times scale x, y, z (all four components); row 3: (t, 1).
void Node_Z::BuildLocal(Mat4x4& local, Mat3x3& rot) const
{
    m_Rotation.GetMatrix(local);
    m_Rotation.GetMatrix(rot);
    const f32 s[3] = {m_Scale.x, m_Scale.y, m_Scale.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) local.m[r][c] *= s[r];
    local.m[3][0] = m_Translation.x;
    local.m[3][1] = m_Translation.y;
    local.m[3][2] = m_Translation.z;
    // Row 3 is overwritten whole, so whatever GetMatrix left there does not matter.
    local.m[3][3] = 1.0f;
}

void Node_Z::UpdateTM(Node_Z* father)
{
    Mat4x4 local;
    Mat3x3 rot;
    BuildLocal(local, rot);
    ConcatMat4x4(father->m_pWorldMatrix, &local, m_pWorldMatrix);   // the local transform first
    // m_RotInWorld builds up rotations only, without scale, so it stays a pure rotation for
    // SetFromWorldRot and AddSon.
    m_RotInWorld = father->m_RotInWorld * rot;
}

void Node_Z::UpdateRootTM()
{
    Mat3x3 rot;
    // A root's world matrix is its local matrix.
    BuildLocal(*m_pWorldMatrix, rot);
    m_RotInWorld = rot;
}

// Recomputes the whole subtree without looking at any change flag. It touches no inverse flags,
// objects or grids.
void Node_Z::SkelUpdate(Node_Z* father)
{
    DeriveMatrixPointers();
    if (father) UpdateTM(father);
    else UpdateRootTM();
    for (Node_Z* son : Brothers(m_HeadSon)) son->SkelUpdate(this);
}

void Node_Z::Changed(long bits)
{
    // After setting the bits, each father up the chain gets NODE_SON_CHANGED, stopping at the
    // first that already has it. Repeated changes in one subtree then cost only the walk to the
    // nearest marked father.
    m_Flags |= u32(bits);
    for (Node_Z* p : Fathers(m_Father)) {
        if (p->m_Flags & NODE_SON_CHANGED) break;
        p->m_Flags |= NODE_SON_CHANGED;
    }
}

World_Z* Node_Z::WorldOf(s32 id)
{
    WorldManager_Z* wm = gData.m_pWorldManager;
    // Returns null for a negative id, a missing manager or an id that is not a world.
    return (id >= 0 && wm && wm->IsWorld(id)) ? (World_Z*)wm->GetWorld(id) : nullptr;
}

void Node_Z::Update() { Update(WorldOf(m_WorldId), m_Father); }

void Node_Z::Update(World_Z* world, Node_Z* father)
{
    const u32 f = m_Flags;
    // A frozen node drops NODE_CHANGED and returns, so its sons are not visited and
    // NODE_SON_CHANGED stays set.
    if (f & NODE_FROZEN) {
        m_Flags &= ~NODE_CHANGED;
        return;
    }
    // A move rebuilds the world matrix, marks both inverses dirty and pushes NODE_CHANGED to every
    // son so they rebuild against the new matrix. An object change alone refreshes the object and
    // grids without a rebuild. In both cases the sons are updated before the node is refiled and
    // its flags are cleared.
    if (f & (NODE_CHANGED | NODE_OBJECT_CHANGED)) {
        const bool moved = (f & NODE_CHANGED) != 0;
        if (moved) {
            DeriveMatrixPointers();
            if (father) UpdateTM(father);
            else UpdateRootTM();
            m_Flags |= NODE_INV_MATRIX_DIRTY | NODE_INV_ROT_DIRTY;
        }
        if (Object_Z* object = m_Object) {
            ObjectDatas_Z* data = m_ObjectDatas;
            // The object data is updated first, and the object then receives it.
            if (data) data->UpdateObject(this);
            object->UpdateObject(this, data);
        }
        for (Node_Z* son : Brothers(m_HeadSon)) {
            if (moved) son->m_Flags |= NODE_CHANGED;
            son->Update(world, this);
        }
        // With no world, the grid entries are left as they are.
        if (world) Ref(world, m_Object);
        m_Flags &= ~(NODE_SON_CHANGED | NODE_CHANGED | NODE_OBJECT_CHANGED);
        return;
    }
    if (f & NODE_SON_CHANGED) {
        // Only NODE_SON_CHANGED set: the node itself is left alone and only the sons are visited.
        for (Node_Z* son : Brothers(m_HeadSon)) son->Update(world, this);
        m_Flags &= ~NODE_SON_CHANGED;
    }
}

void Node_Z::UpdateCache()
{
    Object_Z* o = m_Object;
    // Only skin objects are handled, and only when the hook is set.
    if (o && o->GetGeometryType() == OBJECT_SKIN && ObjectHooks_Z::UpdateSkinCache)
        ObjectHooks_Z::UpdateSkinCache(o, this, m_ObjectDatas);
}

void Node_Z::SetFromWorldTrans(const Vec3f& t)
{
    Node_Z* p = m_Father;
    if (!p) return;
    // The world position is brought into the father's space by the father's inverse world matrix.
    // If it is within the threshold of the current world position (a distance of about 1e-4),
    // m_Translation is kept. Changed is called in either case. A node without a father is not
    // changed.
    if ((t - GetWorldTranslation()).GetNorm2() > TRANSLATION_THRESHOLD) m_Translation = *p->GetInverseWorldMatrix() * t;
    Changed();
}

void Node_Z::SetFromWorldRot(const Quat& q)
{
    Node_Z* p = m_Father;
    if (!p) return;
    Mat3x3 r;
    q.GetMatrix(r);
    // The local rotation is the father's inverse world rotation times the wanted world rotation.
    m_Rotation = Quat(p->GetInverseRotInWorld() * r);
    Changed();
}

void Node_Z::SetFromWorldTransRot(const Vec3f& t, const Quat& q)
{
    if (!m_Father) return;
    SetFromWorldTrans(t);
    SetFromWorldRot(q);
}

void Node_Z::SetFromWorldScale(float s)
{
    Node_Z* p = m_Father;
    if (!p) return;
    // Example: a father scaled uniformly by 2 has inverse column length 0.5, so a world scale of 4
    // gives a local scale of 2.
    const f32 k = s * ColumnLength(*p->GetInverseWorldMatrix(), 0);
    m_Scale = Vec3f(k, k, k);
    Changed();
}

void Node_Z::SetFromWorldTransScale(const Vec3f& t, float s)
{
    if (!m_Father) return;
    SetFromWorldTrans(t);
    SetFromWorldScale(s);
}

void Node_Z::SetFromWorldTransRotScale(const Vec3f& t, const Quat& q, const float& s)
{
    Node_Z* p = m_Father;
    if (!p) return;
    SetFromWorldTrans(t);
    SetFromWorldRot(q);
    // Dividing by the father's world column length gives the same result: 4 / 2 = 2. No Changed
    // follows, because the two calls above have set NODE_CHANGED and the new scale is read at the
    // next Update.
    const f32 k = s / ColumnLength(*p->GetWorldMatrix(), 0);
    m_Scale = Vec3f(k, k, k);
}

// ---------------------------------------------------------------- tree

void Node_Z::SetWorldId(long id, char recurse)
{
    // With recurse, the id reaches this node, its following brothers and all their subtrees.
    // Earlier brothers are not changed.
    m_WorldId = s32(id);
    if (!recurse) return;
    for (Node_Z* n : Brothers(this)) {
        n->m_WorldId = s32(id);
        if (Node_Z* son = n->m_HeadSon) son->SetWorldId(id, recurse);
    }
}

Node_ZHdl Node_Z::GetRoot()
{
    bool cut;
    // A looping father chain gives an empty handle instead of a root.
    Node_Z* n = TopOf(this, cut);
    if (cut) ConsoleReport("Node %08X: its father links loop; no root is found", m_Name.m_ID);
    return cut ? Node_ZHdl() : Node_ZHdl(n->GetHandle());
}

void Node_Z::GetAllSons(NodeArray_Z& out) const
{
    // Direct sons only, head first. out is appended to, not cleared.
    for (Node_Z* son : Brothers(m_HeadSon)) out.Add(Node_ZHdl(son->GetHandle()));
}

void Node_Z::GetAllNodes(NodeArray_Z& out) const
{
    // Depth-first: each node, then its subtree, then its next brother. Called on a node that is
    // not a head son, its earlier brothers are left out.
    for (const Node_Z* n : Brothers(const_cast<Node_Z*>(this))) {
        out.Add(Node_ZHdl(n->GetHandle()));
        if (Node_Z* son = n->m_HeadSon) son->GetAllNodes(out);
    }
}

// Takes the node out of its father's son list; no transform, flag or grid change.
void Node_Z::Unlink()
{
    Node_Z* father = m_Father;
    if (!father) return;
    Node_ZHdl self(GetHandle());        // the lists may hold the last references
    Node_Z* prev = m_PrevBrother;
    Node_Z* next = m_NextBrother;
    // Without a previous brother the node was the head son, so the father's head moves to the next
    // brother.
    if (prev) prev->m_NextBrother = m_NextBrother;
    else father->m_HeadSon = m_NextBrother;
    if (next) next->m_PrevBrother = m_PrevBrother;
    m_Father = Node_ZHdl();
    m_NextBrother = Node_ZHdl();
    m_PrevBrother = Node_ZHdl();
}

void Node_Z::SetLocalFromWorld(const Mat4x4& m, const Mat3x3& rot)
{
    // Scale comes from m's row lengths and rotation from the separate pure rotation, because m's
    // rows carry the scale. Translation comes from row 3.
    m_Rotation = Quat(rot);
    m_Scale = Vec3f(RowLength(m, 0), RowLength(m, 1), RowLength(m, 2));
    m_Translation = Vec3f(m.m[3][0], m.m[3][1], m.m[3][2]);
}

void Node_Z::AddSon(Node_ZHdl sonHdl, char keepWorld)
{
    Node_Z* son = sonHdl;
    if (!son) return;
    // The son may not be this node or any of its fathers. Example: adding this node's own father
    // as a son is refused.
    for (Node_Z* n : Fathers(this)) {
        if (n == son) {
            ConsoleReport("Node %08X: AddSon of %08X refused: it would make a loop", m_Name.m_ID, son->m_Name.m_ID);
            return;
        }
    }
    if (son->m_Father) son->Unlink();
    // Only the son's own world id is set; its subtree keeps its ids.
    son->m_WorldId = m_WorldId;
    son->m_Father = Node_ZHdl(GetHandle());
    // The son becomes the new head, and the old head's previous link points back to it.
    son->m_NextBrother = m_HeadSon;
    son->m_PrevBrother = Node_ZHdl();
    if (Node_Z* head = m_HeadSon) head->m_PrevBrother = sonHdl;
    m_HeadSon = sonHdl;
    if (keepWorld) {
        const Mat4x4 m = *GetInverseWorldMatrix() * *son->m_pWorldMatrix;   // son's world, then our inverse
        const Mat3x3 r = GetInverseRotInWorld() * son->m_RotInWorld;
        son->SetLocalFromWorld(m, r);
    }
    son->Changed();
}

void Node_Z::AddBrother(Node_ZHdl brother, char keepWorld)
{
    // Only works when the node has a father. The new brother becomes the father's head son, not
    // this node's neighbour.
    if (Node_Z* father = m_Father) father->AddSon(brother, keepWorld);
}

void Node_Z::Remove(char keepSons)
{
    Node_ZHdl fatherHdl = m_Father;
    // A node without a father is left as it is.
    if (!fatherHdl.IsValid()) return;
    Node_ZHdl self(GetHandle());
    NodeArray_Z sons;
    if (!keepSons) {
        // A son that does not name this node as its father would never leave the list.
        while (Node_Z* son = m_HeadSon) {
            if ((Node_Z*)son->m_Father != this) break;
            sons.Add(Node_ZHdl(son->GetHandle()));
            son->Remove(1);
        }
    }
    DeriveMatrixPointers();
    // This node's local values are set to its world values, so once unlinked as a root it stays
    // where it was. Changed runs before Unlink, so the old fathers are still marked.
    SetLocalFromWorld(*m_pWorldMatrix, m_RotInWorld);
    Changed();
    Unlink();
    // Sons were collected head first and are added back from last to first. Because AddSon puts
    // each at the head, they end up in their old order at the front of the father's list. Example:
    // sons A, B are added B then A, giving A, B. With keepWorld they keep their world placement.
    for (s32 i = sons.GetSize() - 1; i >= 0; --i) fatherHdl->AddSon(sons[i], 1);
    UnRef();
    // UnRef runs while the old world id still names the world, so the grid entries can be dropped.
    // The id is set to -1 after that.
    m_WorldId = -1;
}

// The clone shares light, fog and object and copies the local and world transforms. Its object
// data is made through ObjectDatas_Z::Clone. It has no father. The change and dirty-inverse flags
// make the first Update rebuild it. Son copies are added by AddSon at the head, so the order is
// reversed: sons A, B give clone sons B, A.
void Node_Z::Clone(Node_ZHdl& clone, char withSons)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    clone = Node_ZHdl();
    if (!cm) return;
    clone = cm->NewObject(Name_Z("Node"), m_Name);
    Node_Z* c = clone;
    if (!c) return;
    c->m_Light = m_Light;
    c->m_Fog = m_Fog;
    c->m_Translation = m_Translation;
    c->m_Rotation = m_Rotation;
    c->m_Scale = m_Scale;
    c->m_WorldId = m_WorldId;
    c->m_Flags = m_Flags;
    c->m_RotInWorld = m_RotInWorld;
    c->DeriveMatrixPointers();
    *c->m_pWorldMatrix = *m_pWorldMatrix;
    c->m_Flags |= NODE_CHANGED | NODE_INV_MATRIX_DIRTY;
    c->m_Object = m_Object;
    if (ObjectDatas_Z* data = m_ObjectDatas) {
        ObjectDatas_ZHdl copy;
        data->Clone(copy, m_Object);
        c->m_ObjectDatas = copy;
    }
    if (!withSons) return;
    for (Node_Z* son : Brothers(m_HeadSon)) {
        Node_ZHdl copy;
        son->Clone(copy, withSons);
        c->AddSon(copy, 0);
    }
}

void Node_Z::InitNode()
{
    // For this node, its following brothers and their subtrees, world matrices are computed
    // top-down. A node with a father uses UpdateTM; a root uses SetTRS. Change flags are cleared
    // afterwards. Objects and grids are not touched.
    for (Node_Z* n : Brothers(this)) {
        n->DeriveMatrixPointers();
        if (Node_Z* father = n->m_Father) {
            n->UpdateTM(father);
        } else {
            Mat3x3 rot;
            n->m_pWorldMatrix->SetTRS(n->m_Translation, n->m_Rotation, n->m_Scale);
            n->m_Rotation.GetMatrix(rot);
            n->m_RotInWorld = rot;
        }
        n->m_Flags |= NODE_INV_MATRIX_DIRTY | NODE_INV_ROT_DIRTY;
        if (Node_Z* son = n->m_HeadSon) son->InitNode();
        n->m_Flags &= ~(NODE_SON_CHANGED | NODE_CHANGED);
    }
}

// ---------------------------------------------------------------- grids

void Node_Z::FileIn(SeadHandle_Z* target, SeadHandle_Z* a, SeadHandle_Z* b, s32& entry, Rect_Z& cells,
                    const Sphere_Z& sphere)
{
    // entry is the node's index in a grid, or -1 for none. If the target grid does not hold it,
    // the entry is removed from a or b, whichever holds it. The node is then refiled in the target
    // only when NeedUnRef asks for it for this sphere and cell rect. A null target leaves the node
    // out of that grid.
    if (entry != -1 && !(target && target->IsChainOf(entry, this))) {
        // Filed in a grid the node no longer belongs to, or a stale value.
        if (a && a != target && a->IsChainOf(entry, this)) a->UnRef(entry, this);
        else if (b && b != target && b->IsChainOf(entry, this)) b->UnRef(entry, this);
        entry = -1;
    }
    if (!target || !target->NeedUnRef(entry, sphere, cells)) return;
    if (entry != -1) target->UnRef(entry, this);
    entry = target->Ref(this, cells);
}

void Node_Z::Ref(World_Z* world, Object_Z* object)
{
    // A world with a negative id is ignored. Moving to another world leaves the old world's grids
    // first.
    if (!world || world->GetWorldId() < 0) return;
    if (world->GetWorldId() != m_WorldId) {
        UnRef();
        m_WorldId = world->GetWorldId();
    }
    if (!object) {
        UnRef();
        return;
    }
    const u16 kind = object->GetGeometryType();
    Sphere_Z sphere;
    ObjectDatas_Z* data = m_ObjectDatas;
    // Particle data's sphere is used as stored. Other kinds move the object's sphere by the world
    // matrix.
    if (kind == OBJECT_PARTICLES && data) sphere = data->GetBSphere();
    else sphere = *m_pWorldMatrix * object->GetBSphere();

    SeadHandle_Z* display = &world->GetDisplayGrid();
    SeadHandle_Z* omni = &world->GetOmniGrid();
    // Omni objects go to the omni grid and others to the display grid. An object flagged
    // OBJFLAG_NO_DISPLAY_GRID gets no target, so FileIn takes it out of the display grid.
    SeadHandle_Z* target = kind == OBJECT_OMNI ? omni : ((object->GetFlags() & OBJFLAG_NO_DISPLAY_GRID) ? nullptr : display);
    FileIn(target, display, omni, m_DisplayEntry, m_DisplayCells, sphere);

    // Only surface, LOD, mesh and collision-volume objects go to the collision grid, and only when
    // neither the node nor the object opts out.
    const bool collides = (kind == OBJECT_SURFACE || kind == OBJECT_LOD || kind == OBJECT_MESH ||
                           kind == OBJECT_COLLISIONVOL) &&
                          !(m_Flags & NODE_NO_COLLISION_GRID) && !(object->GetFlags() & OBJFLAG_NO_COLLISION_GRID);
    SeadHandle_Z* collision = &world->GetCollisionGrid();
    FileIn(collides ? collision : nullptr, collision, nullptr, m_CollisionEntry, m_CollisionCells, sphere);
}

void Node_Z::UnRef()
{
    if (World_Z* world = WorldOf(m_WorldId)) {
        if (m_DisplayEntry != -1) {
            // The display entry may sit in the display grid or the omni grid, so both are checked.
            // Without a world, both entries are simply reset to -1.
            if (world->GetDisplayGrid().IsChainOf(m_DisplayEntry, this))
                world->GetDisplayGrid().UnRef(m_DisplayEntry, this);
            else if (world->GetOmniGrid().IsChainOf(m_DisplayEntry, this))
                world->GetOmniGrid().UnRef(m_DisplayEntry, this);
        }
        if (m_CollisionEntry != -1) world->GetCollisionGrid().UnRef(m_CollisionEntry, this);
    }
    m_DisplayEntry = -1;
    m_CollisionEntry = -1;
}

// ---------------------------------------------------------------- lighting, fade, flags

void Node_Z::SetLightning(const Light_ZHdl& lightIn, const HFog_ZHdl& fogIn)
{
    const Light_ZHdl light = lightIn;   // copies: the arguments may be fields of these nodes
    const HFog_ZHdl fog = fogIn;
    // This node and its following brothers take the incoming light and fog. Each node's sons get
    // the same values, except that a node holding a sub-tree light or a height fog passes that
    // object on instead.
    for (Node_Z* n : Brothers(this)) {
        n->m_Light = light;
        n->m_Fog = fog;
        Node_Z* son = n->m_HeadSon;
        if (!son) continue;
        Light_ZHdl sonLight = light;
        HFog_ZHdl sonFog = fog;
        if (Object_Z* o = n->m_Object) {
            // The kind comes from the record: the class is checked before the cast.
            Light_Z* light = o->GetGeometryType() == OBJECT_LIGHT ? dynamic_cast<Light_Z*>(o) : nullptr;
            if (light && light->IsSubTreeLight())
                sonLight = Light_ZHdl(n->m_Object);
            // NOTE: a height fog passes itself to the sons when its enabled byte is set;
            // until HFog_Z carries that byte every height fog counts as enabled.
            else if (o->GetGeometryType() == OBJECT_HFOG && dynamic_cast<HFog_Z*>(o))
                sonFog = HFog_ZHdl(n->m_Object);
        }
        son->SetLightning(sonLight, sonFog);
    }
}

void Node_Z::LightningChanged()
{
    bool cut;
    // Only the root gets NODE_LIGHTING_CHANGED. If the father chain loops, nothing is flagged.
    Node_Z* n = TopOf(this, cut);
    if (cut) {
        ConsoleReport("Node %08X: its father links loop; no root takes the lighting change", m_Name.m_ID);
        return;
    }
    n->m_Flags |= NODE_LIGHTING_CHANGED;
}

void Node_Z::SetFadeValue(float value, char recurse)
{
    // With recurse, the value reaches every son subtree, but not this node's brothers.
    if (Object_Z* o = m_Object) o->SetFadeValue(value);
    if (ObjectDatas_Z* d = m_ObjectDatas) d->SetFadeValue(value);
    if (!recurse) return;
    for (Node_Z* son : Brothers(m_HeadSon)) son->SetFadeValue(value, recurse);
}

float Node_Z::GetFadeValue(char recurse) const
{
    // -1 means no value. The object is asked first, then the data; for example, object -1 and data
    // 0.3 give 0.3.
    f32 v = -1.0f;
    if (Object_Z* o = m_Object) v = o->GetFadeValue();
    if (v < 0.0f)
        if (ObjectDatas_Z* d = m_ObjectDatas) v = d->GetFadeValue();
    if (v >= 0.0f) return v;
    if (!recurse) return 1.0f;
    // A son's call returns 1.0 when it finds no value, which passes the >= 0 test. The loop
    // therefore ends with the head son's result.
    for (Node_Z* son : Brothers(m_HeadSon)) {
        const f32 s = son->GetFadeValue(recurse);
        if (s >= 0.0f) return s;
    }
    return 1.0f;
}

void Node_Z::EnableFlag(unsigned long bits, char recurse)
{
    // With recurse, the bits reach the son subtrees; this node's brothers are not changed.
    m_Flags |= u32(bits);
    if (!recurse) return;
    for (Node_Z* son : Brothers(m_HeadSon)) son->EnableFlag(bits, 1);
}

void Node_Z::DisableFlag(unsigned long bits, char recurse)
{
    m_Flags &= ~u32(bits);
    if (!recurse) return;
    for (Node_Z* son : Brothers(m_HeadSon)) son->DisableFlag(bits, 1);
}

void Node_Z::Optim(char unused)
{
    // Omni lights in the subtree are switched off. Every node in it is marked not drawn and
    // frozen, so Update skips it from then on.
    if (Object_Z* o = m_Object)
        if (o->GetGeometryType() == OBJECT_OMNI)
            if (Omni_Z* omni = dynamic_cast<Omni_Z*>(o)) omni->SetEnabled(0);
    m_Flags |= NODE_NOT_DRAWN | NODE_FROZEN;
    for (Node_Z* son : Brothers(m_HeadSon)) son->Optim(unused);
}
