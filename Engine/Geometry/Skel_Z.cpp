/*
 * Loads, registers, clones and poses a skeleton of bone nodes together with its materials,
 * collision-sphere lists and attached point-data pieces. Load reads the bones with their tree
 * links as name ids, resolves the links once every bone exists and refuses link loops. It then
 * reads the materials, each sphere list, the pieces and one bone list per piece. EndLoad binds
 * spheres to bones and calls RegisterMaterialAndNodes, which moves bones and materials into the
 * animation manager's global slots and records one rest pose per resource. Reset, UpdateTree and
 * the queries then index bones by those slots, and the hide functions toggle pieces together with
 * the bones in their lists.
 */
#include "Geometry/Skel_Z.h"
#include "Anim/AnimationManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/UserDefine_Z.h"
#include "Geometry/Skin_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>
#include <initializer_list>

// Incremented once for each bone whose matrix UpdateTree or UpdateChain updates.
s32 NbNodes = 0;

namespace {

const char* const WHO = "Skel";

// Smallest records: a bone (name, four links, an empty user-define slot, translation, the
// 4 bytes beside it, rotation, scale, two 3x3 and one 4x4 matrix), a nested object with
// class id 0, a sphere record, a bone-list entry.
constexpr u32 BONE_MIN_SIZE = 4 + 16 + 4 + 12 + 4 + 16 + 12 + 36 + 36 + 64;
constexpr u32 NESTED_MIN_SIZE = 4;
constexpr u32 SPHERE_SIZE = 24;
constexpr u32 ID_SIZE = 4;

// 0x2000: every bone is shown after a reset (the same bit the dynamic bones move).
constexpr u32 NODE_BONE_SHOWN = NODE_DYNAMIC_BONE;

// The components are read one at a time in x, y, z order.
void ReadVec(void** ppData, Vec3f& v)
{
    Sys_Z::Read(ppData, v.x);
    Sys_Z::Read(ppData, v.y);
    Sys_Z::Read(ppData, v.z);
}

// Reads every element row by row, so it serves both the 3x3 and the 4x4 matrices.
template <class M> void ReadMatrix(void** ppData, M& m)
{
    for (auto& row : m.m)
        for (f32& v : row) Sys_Z::Read(ppData, v);
}

bool ReadCount(void** ppData, u32& n, u32 size, const char* what)
{
    n = 0;
    Sys_Z::Read(ppData, n);
    return !SceneLoadFailed_Z() && SceneLoadCheckCount_Z(ppData, n, size, WHO, what);
}

// The bone of this name among bones, null when none.
Node_ZHdl FindBone(const DynArray_Z<Node_ZHdl, 32>& bones, u32 nameId)
{
    // Id 0 means no link; when names repeat, the first bone with a matching name wins.
    if (!nameId) return Node_ZHdl();
    for (const Node_ZHdl& b : bones)
        if (Node_Z* n = b; n && n->GetName().m_ID == nameId) return b;
    return Node_ZHdl();
}

// Sets the world matrices of one brother chain under father, and below it recursively:
// used when the bone tree needs more pending pairs than UpdateTree's stack holds.
void UpdateChain(Node_Z* first, Node_Z* father)
{
    // Each bone is updated before its sons, and its sons before its next brother; the recursion
    // depth follows the tree depth.
    for (Node_Z* n = first; n; n = n->GetNextBrother()) {
        ++NbNodes;
        n->UpdateTM(father);
        n->EnableFlag(NODE_INV_MATRIX_DIRTY | NODE_INV_ROT_DIRTY, 0);
        if (Node_Z* son = n->GetHeadSon()) UpdateChain(son, n);
    }
}

} // namespace

// The bounding sphere is a unit sphere at the origin until UpdateBSphere sets it.
Skel_Z::Skel_Z() { m_BSphere = Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 1.0f); }

Skel_Z::~Skel_Z() { Release(); }

void Skel_Z::Release()
{
    // The rest-pose id is released only when one was taken; the id is then set to -1, so a second
    // Release removes nothing.
    if (AnimationManager_Z* am = gData.m_pAnimationManager)
        if (m_SkelId >= 0) am->RemoveSkelNodes(m_SkelId);
    m_SkelId = -1;
    m_Registered = 0;
}

// ---------------------------------------------------------------- loading

void Skel_Z::Load(void** ppData)
{
    // Marked as failed up front and cleared only at the end, so any early return leaves EndLoad
    // skipping sphere binding and registration.
    m_LoadFailed = 1;
    ObjectDatas_Z::Load(ppData);
    ClassManager_Z* cm = gData.m_pClassManager;
    u32 n;
    if (!cm || !ReadCount(ppData, n, BONE_MIN_SIZE, "bone")) return;

    // Bones, their links kept as name ids until every bone exists.
    DynArray_Z<u32, 32> links;
    // Four link ids per bone, in this order: father, head son, next brother and previous brother.
    links.SetSize((int)n * 4);
    m_Bones.SetSize((int)n);
    for (u32 i = 0; i < n; ++i) {
        Name_Z name;
        Sys_Z::Read(ppData, name);
        Node_ZHdl bone(cm->NewObject(Name_Z("Node"), name));
        if (!bone.IsValid()) {
            SceneLoadFail_Z(ppData, WHO, "a bone node could not be created");
            return;
        }
        m_Bones[(int)i] = bone;
        for (int l = 0; l < 4; ++l) Sys_Z::Read(ppData, links[(int)i * 4 + l]);
        BaseObject_ZHdl userDefine;
        // A failed user-define load returns with the load still marked as failed.
        if (!LoadNestedObject_Z(userDefine, ppData, Name_Z("UserDefine"), WHO)) return;
        bone->SetUserDefine(UserDefine_ZHdl(userDefine));
        Vec3f t, s;
        Quat q;
        Mat3x3 rot, invRot;
        Mat4x4 world;
        ReadVec(ppData, t);
        // NOTE: the 4 bytes beside the translation are a grid entry in a world node; a bone
        // is in no grid, so they are not kept.
        Sys_Z::Skip(ppData, 4);
        // The quaternion is stored with w first.
        Sys_Z::Read(ppData, q.w);
        Sys_Z::Read(ppData, q.x);
        Sys_Z::Read(ppData, q.y);
        Sys_Z::Read(ppData, q.z);
        ReadVec(ppData, s);
        ReadMatrix(ppData, rot);
        ReadMatrix(ppData, invRot);     // the node recomputes its inverse rotation when asked
        ReadMatrix(ppData, world);
        if (SceneLoadFailed_Z()) return;
        bone->SetTranslation(t);
        bone->SetRotation(q);
        bone->SetScale(s);
        bone->SetRotInWorld(rot);
        *bone->GetWorldMatrix() = world;
    }
    // A second pass is needed because a link may name a bone read later; an id matching no bone
    // gives a null link.
    for (u32 i = 0; i < n; ++i) {
        Node_Z* bone = m_Bones[(int)i];
        bone->GetFather() = FindBone(m_Bones, links[(int)i * 4]);
        bone->GetHeadSon() = FindBone(m_Bones, links[(int)i * 4 + 1]);
        bone->GetNextBrother() = FindBone(m_Bones, links[(int)i * 4 + 2]);
        bone->GetPrevBrother() = FindBone(m_Bones, links[(int)i * 4 + 3]);
    }
    u32 rootId = 0;
    Sys_Z::Read(ppData, rootId);
    // A root id matching no bone leaves m_Root null, which CheckTree accepts.
    m_Root = FindBone(m_Bones, rootId);
    // NOTE: every walk of the bone tree would be endless on a loop of links: refused.
    if (!CheckTree()) {
        SceneLoadFail_Z(ppData, WHO, "its bone links make a loop");
        return;
    }

    if (!ReadCount(ppData, n, NESTED_MIN_SIZE, "material")) return;
    m_Materials.SetSize((int)n);
    for (Material_ZHdl& m : m_Materials) {
        BaseObject_ZHdl h;
        if (!LoadNestedObject_Z(h, ppData, Name_Z("Material"), WHO)) return;
        m = h;
    }

    // The bone ids of all sphere lists go into one flat array in read order, and EndLoad consumes
    // them in that same order.
    m_PendingSphereBones.Flush();
    for (SphereColArray_Z& list : m_Spheres) {
        if (!ReadCount(ppData, n, SPHERE_SIZE, "sphere")) return;
        list.SetSize((int)n);
        for (SphereCol_Z& rec : list) {
            // Each record holds a centre, a radius, a bone name id and a name, in that order.
            ReadVec(ppData, rec.m_Sphere.m_Center);
            Sys_Z::Read(ppData, rec.m_Sphere.m_Radius);
            u32 bone = 0;
            Sys_Z::Read(ppData, bone);
            m_PendingSphereBones.Add(bone);
            Sys_Z::Read(ppData, rec.m_Name);
        }
    }

    if (!ReadCount(ppData, n, NESTED_MIN_SIZE, "other data")) return;
    m_OtherDatas.SetSize((int)n);
    for (PointsDatas_ZHdl& d : m_OtherDatas) {
        BaseObject_ZHdl h;
        if (!LoadNestedObject_Z(h, ppData, Name_Z("ObjectData"), WHO)) return;
        // NOTE: the pieces are point data; another kind of data cannot stand in the list.
        if (h.IsValid() && !dynamic_cast<PointsDatas_Z*>(h.GetPtr())) {
            SceneLoadFail_Z(ppData, WHO, "a piece is no point data");
            return;
        }
        d = h;
    }
    // One bone list per piece, read in piece order.
    m_BoneLists.SetSize(m_OtherDatas.GetSize());
    for (BoneList_Z& list : m_BoneLists) {
        if (!ReadCount(ppData, n, ID_SIZE, "bone list entry")) return;
        list.SetSize((int)n);
        for (s32& id : list) Sys_Z::Read(ppData, id);
    }
    // Cleared only when the loader reports no failure overall.
    m_LoadFailed = SceneLoadFailed_Z() ? 1 : 0;
}

// True when no father chain loops and the walk from the root (sons and brothers) meets
// each bone once.
bool Skel_Z::CheckTree() const
{
    // The first pass bounds each father chain: more than n steps means a cycle. Two bones
    // fathering each other exceed n = 2 at the third step.
    const s32 n = m_Bones.GetSize();
    for (const Node_ZHdl& b : m_Bones) {
        s32 steps = 0;
        Node_Z* bone = b;
        for (Node_Z* f = bone ? (Node_Z*)bone->GetFather() : nullptr; f; f = f->GetFather())
            if (++steps > n) return false;
    }
    Node_Z* root = m_Root;
    if (!root) return true;
    // The second pass walks brother chains depth-first from a stack of head sons; a bone met
    // twice, or one not among m_Bones, fails the check.
    DynArray_Z<u8, 32> seen;
    seen.SetSize(n);
    for (u8& s : seen) s = 0;
    DynArray_Z<Node_Z*, 32> todo;
    todo.Add(root);
    while (todo.GetSize()) {
        Node_Z* first = todo.Last();
        todo.SetSize(todo.GetSize() - 1, 1);
        for (Node_Z* b = first; b; b = b->GetNextBrother()) {
            const s32 i = GetNodeIndex(Node_ZHdl(b->GetHandle()));
            if (i < 0 || seen[i]) return false;
            seen[i] = 1;
            if (Node_Z* son = b->GetHeadSon()) todo.Add(son);
        }
    }
    return true;
}

void Skel_Z::EndLoad()
{
    // After a failed load the pending ids are dropped and nothing is registered.
    if (m_LoadFailed) {
        m_PendingSphereBones.Flush();
        return;
    }
    int k = 0;
    for (SphereColArray_Z& list : m_Spheres)
        for (SphereCol_Z& rec : list) {
            // k walks the flat pending array in the same list and record order as Load, so each
            // record gets its own id; records beyond it keep their bone.
            if (k < m_PendingSphereBones.GetSize()) rec.m_Bone = FindBone(m_Bones, m_PendingSphereBones[k]);
            ++k;
        }
    m_PendingSphereBones.Flush();
    RegisterMaterialAndNodes();
    if (AnimationManager_Z* am = gData.m_pAnimationManager)
        for (BoneList_Z& list : m_BoneLists)
            for (s32& id : list) id = am->GetNodeByName(Name_Z::FromID((u32)id));
}

void Skel_Z::RegisterMaterialAndNodes()
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    ClassManager_Z* cm = gData.m_pClassManager;
    // Runs once per skeleton; m_Registered stops any repeat.
    if (!am || !cm || m_Registered) return;
    if (Node_Z* root = m_Root) root->InitNode();
    for (Node_ZHdl& b : m_Bones)
        if (Node_Z* bone = b) am->AddNodeName(bone->GetName());

    // The handle's name is the resource's: every instance of it shares one rest pose.
    m_SkelId = am->AddSkelId(cm->GetHandleName(m_Handle));
    AnimationManager_Z::NodeArray* rest = am->GetOriginalNode(m_SkelId);
    // The slot count comes from an existing rest pose, or else from the current number of global
    // node names, so the first instance sets the size.
    const s32 n = rest->m_Nodes.GetSize() ? rest->m_Nodes.GetSize() : am->GetNbNodes();
    DynArray_Z<Node_ZHdl, 32> slots;
    slots.SetSize(n);
    for (Node_ZHdl& b : m_Bones) {
        Node_Z* bone = b;
        if (!bone) continue;
        // g is the bone's global node index, which becomes its slot.
        const s32 g = am->GetNodeByName(bone->GetName());
        // NOTE: an instance with a bone its rest pose lacks keeps that bone out of its slots.
        if (g < n) slots[g] = b;
    }
    // Only the first instance to register fills the rest pose, cloning each slotted bone into it.
    if (!rest->m_Nodes.GetSize()) {
        rest->m_Nodes.SetSize(slots.GetSize());
        for (s32 i = 0; i < slots.GetSize(); ++i)
            if (Node_Z* bone = slots[i]) bone->Clone(rest->m_Nodes[i], 0);
    }
    // From here m_Bones is indexed by global slot, with empty handles where this skeleton has no
    // bone of that name.
    m_Bones = slots;

    for (Material_ZHdl& m : m_Materials)
        if (Material_Z* mat = m) am->AddMaterialName(mat->GetName());
    DynArray_Z<Material_ZHdl, 32> materials;
    materials.SetSize(am->GetNbMaterials());
    for (Material_ZHdl& m : m_Materials)
        if (Material_Z* mat = m) materials[am->GetMaterialByName(mat->GetName())] = m;
    m_Materials = materials;

    // Trims trailing empty handles but keeps at least least entries, capped at the size: with size
    // 10 and the last valid entry at 3, least 6 gives 6 and least 2 gives 4.
    auto cut = [](auto& array, s32 least) {
        s32 last = -1;
        for (s32 i = 0; i < array.GetSize(); ++i)
            if (array[i].IsValid()) last = i;
        array.SetSize(Max(last + 1, Min(least, array.GetSize())), 1);
        array.Minimize();
    };
    cut(m_Bones, am->GetNbFixedNodes());
    cut(m_Materials, am->GetNbFixedMaterials());
    m_Registered = 1;
}

int Skel_Z::MarkHandles()
{
    if (!ObjectDatas_Z::MarkHandles()) return 0;
    if (Node_Z* root = m_Root) root->MarkHandles();
    for (Material_ZHdl& m : m_Materials)
        if (Material_Z* mat = m) mat->MarkHandles();
    for (PointsDatas_ZHdl& d : m_OtherDatas)
        if (PointsDatas_Z* data = d) data->MarkHandles();
    return 1;
}

void Skel_Z::UpdateObject(Node_Z*)
{
    // Each piece's cache is invalidated on every object update, so none keeps state computed
    // before the bones moved.
    for (PointsDatas_ZHdl& d : m_OtherDatas)
        if (PointsDatas_Z* data = d) data->InvalidCache();
}

void Skel_Z::Draw(DrawInfo_Z&) {}
// The skeleton draws nothing itself and never reports a visible sphere.
char Skel_Z::IsBSphere(Node_Z*, Frustrum_Z*, DrawInfo_Z*) { return 0; }

// ---------------------------------------------------------------- cloning

void Skel_Z::Clone(ObjectDatas_ZHdl& out, Object_ZHdl& skin)
{
    // The output is cleared first, so any early return leaves it empty.
    out = ObjectDatas_ZHdl();
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    out = cm->NewObject(Name_Z("Skel"), m_Name);
    Skel_Z* c = dynamic_cast<Skel_Z*>(out.GetPtr());
    if (!c) {
        out = ObjectDatas_ZHdl();
        return;
    }
    ObjectDatas_Z::Clone(out, skin);

    // The bones: the root cloned with its sons, each copy in the slot of its original.
    NodeArray_Z copies;
    if (Node_Z* root = m_Root) {
        root->Clone(c->m_Root, 1);
        if (Node_Z* newRoot = c->m_Root) newRoot->GetAllNodes(copies);
    }
    c->m_Bones.SetSize(m_Bones.GetSize());
    // Each copy goes into the slot of the original bone with the same name, so the clone keeps the
    // global slot order; a name missing among the copies leaves the slot empty.
    for (s32 i = 0; i < m_Bones.GetSize(); ++i) {
        Node_Z* bone = m_Bones[i];
        if (!bone) continue;
        for (Node_ZHdl& copy : copies)
            if (copy.IsValid() && copy->GetName() == bone->GetName()) {
                c->m_Bones[i] = copy;
                break;
            }
    }
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (am && m_SkelId >= 0) {
        // The clone takes a rest-pose id under the same handle name and counts as registered, so
        // its bones are not moved into slots again.
        c->m_SkelId = am->AddSkelId(cm->GetHandleName(m_Handle));
        c->m_Registered = 1;
    }
    c->m_BoneLists = m_BoneLists;

    Skin_Z* skinObject = dynamic_cast<Skin_Z*>(skin.GetPtr());
    c->m_OtherDatas.SetSize(m_OtherDatas.GetSize());
    for (s32 i = 0; i < m_OtherDatas.GetSize(); ++i) {
        PointsDatas_Z* data = m_OtherDatas[i];
        if (!data) continue;
        // Piece i is cloned with the skin's object i when skin is a Skin_Z; a copy that is not
        // point data is dropped.
        Object_ZHdl object = skinObject ? skinObject->GetObject(i) : Object_ZHdl();
        ObjectDatas_ZHdl copy;
        data->Clone(copy, object);
        if (dynamic_cast<PointsDatas_Z*>(copy.GetPtr())) c->m_OtherDatas[i] = copy;
    }

    // Sphere lists: first, third, then second, their bones moved to the copies.
    for (s32 list : {0, 2, 1}) {
        c->m_Spheres[list] = m_Spheres[list];
        // Each bone is found by name among the clone's bones, which the loop above has already
        // filled.
        for (SphereCol_Z& rec : c->m_Spheres[list])
            if (Node_Z* bone = rec.m_Bone) rec.m_Bone = c->FindNodeByName(bone->GetName());
    }

    c->m_Materials.SetSize(m_Materials.GetSize());
    for (s32 i = 0; i < m_Materials.GetSize(); ++i)
        if (Material_Z* m = m_Materials[i]) m->Clone(c->m_Materials[i]);
    c->m_LoadFailed = m_LoadFailed;
}

// ---------------------------------------------------------------- posing

void Skel_Z::Reset()
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    // The rest pose is used only when the skeleton is registered with an animation manager.
    AnimationManager_Z::NodeArray* rest = (am && m_SkelId >= 0) ? am->GetOriginalNode(m_SkelId) : nullptr;
    for (s32 i = 0; i < m_Bones.GetSize(); ++i) {
        Node_Z* bone = m_Bones[i];
        if (!bone) continue;
        // Bones past the rest pose's length, or with an empty rest node, keep their transform but
        // still get the flags below.
        if (rest && i < rest->m_Nodes.GetSize())
            if (Node_Z* pose = rest->m_Nodes[i]) {
                bone->SetTranslation(pose->GetTranslation());
                bone->SetRotation(pose->GetRotation());
                bone->SetScale(pose->GetScale());
            }
        // Every bone is made non-collidable and shown.
        bone->DisableFlag(NODE_COLLIDABLE, 0);
        bone->EnableFlag(NODE_BONE_SHOWN, 0);
    }
}

void Skel_Z::UpdateTree()
{
    Node_Z* father = m_Root;
    if (!father) return;
    // NOTE: the pool's current buffer is always the first here, so the bones' matrix
    // pointers stay where they are and are not re-pointed each update.
    struct Pending { Node_Z* father; Node_Z* son; };
    // Each entry pairs a bone whose sons are waiting with its head son; at most TREE_STACK entries
    // fit.
    Pending stack[TREE_STACK];
    s32 top = 0;
    // The root itself is not updated; the walk starts at its sons with the root as father.
    Node_Z* current = father->GetHeadSon();
    for (;;) {
        for (Node_Z* n = current; n; n = n->GetNextBrother()) {
            Node_Z* son = n->GetHeadSon();
            const bool pushed = son && top < TREE_STACK;
            if (pushed) stack[top++] = {n, son};
            ++NbNodes;
            // A bone is updated before its sons are popped, so each son sees its father's new
            // matrix.
            n->UpdateTM(father);
            n->EnableFlag(NODE_INV_MATRIX_DIRTY | NODE_INV_ROT_DIRTY, 0);
            // NOTE: a tree needing more pending pairs than the stack holds has the rest of
            // that branch computed at once instead of overflowing the stack.
            if (son && !pushed) UpdateChain(son, n);
        }
        // The most recent pair is popped, so the walk is depth-first.
        if (!top) return;
        --top;
        father = stack[top].father;
        current = stack[top].son;
    }
}

// ---------------------------------------------------------------- queries

Node_ZHdl Skel_Z::GetNode(s32 slot) const
{
    // An out-of-range slot gives an empty handle.
    return (slot >= 0 && slot < m_Bones.GetSize()) ? m_Bones[slot] : Node_ZHdl();
}

Node_Z* Skel_Z::GetNodePtr(s32 slot) const
{
    return (slot >= 0 && slot < m_Bones.GetSize()) ? static_cast<Node_Z*>(m_Bones[slot]) : nullptr;
}

Material_ZHdl Skel_Z::GetMaterial(s32 slot) const
{
    return (slot >= 0 && slot < m_Materials.GetSize()) ? m_Materials[slot] : Material_ZHdl();
}

Node_ZHdl Skel_Z::FindNodeByName(const Name_Z& name) const
{
    for (const Node_ZHdl& b : m_Bones)
        if (Node_Z* bone = b; bone && bone->GetName() == name) return b;
    return Node_ZHdl();
}

s32 Skel_Z::GetNodeIndex(const Node_ZHdl& node) const
{
    Node_Z* n = node;
    if (!n) return -1;
    // A linear search by pointer over the slots.
    for (s32 i = 0; i < m_Bones.GetSize(); ++i)
        if ((Node_Z*)m_Bones[i] == n) return i;
    return -1;
}

bool Skel_Z::GetLocalMatrix(long fixedId, Mat4x4& out) const
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    // Fixed ids are limited to the 31-bit range before narrowing, and the animation manager maps
    // them to a slot.
    if (!am || fixedId < 0 || fixedId > 0x7FFFFFFF) return false;
    Node_Z* bone = GetNode(am->GetFixedNodeId((s32)fixedId));
    if (!bone) return false;
    // The result is the bone's world matrix.
    out = *bone->GetWorldMatrix();
    return true;
}

bool Skel_Z::GetLocalRot(long fixedId, Quat& out) const
{
    AnimationManager_Z* am = gData.m_pAnimationManager;
    if (!am || fixedId < 0 || fixedId > 0x7FFFFFFF) return false;
    Node_Z* bone = GetNode(am->GetFixedNodeId((s32)fixedId));
    if (!bone) return false;
    // The rotation comes from the bone's rotation-in-world matrix.
    out.SetMatrix(bone->GetRotInWorld());
    return true;
}

bool Skel_Z::GetSphereOnNode(const Name_Z& name, const Node_ZHdl& bone, SphereNode_Z& out) const
{
    Node_Z* wanted = bone;
    // Only sphere list 2 is searched, and a record must match both the name and the bone.
    for (const SphereCol_Z& rec : m_Spheres[2]) {
        if (rec.m_Name != name || (Node_Z*)rec.m_Bone != wanted) continue;
        out.m_Sphere = rec.m_Sphere;
        out.m_BoneIndex = -1;
        // The bone index is found by name among the slots; it is -1 when the record has no bone or
        // no slot matches.
        if (Node_Z* b = rec.m_Bone)
            for (s32 i = 0; i < m_Bones.GetSize(); ++i)
                if (Node_Z* slot = m_Bones[i]; slot && slot->GetName() == b->GetName()) {
                    out.m_BoneIndex = i;
                    break;
                }
        return true;
    }
    return false;
}

s32 Skel_Z::GetMaterialIdByName(const char* name) const
{
    const Name_Z id(name);
    for (s32 i = 0; i < m_Materials.GetSize(); ++i)
        if (Material_Z* m = m_Materials[i]; m && m->GetName() == id) return i;
    return -1;
}

s32 Skel_Z::GetOtherDatasLinkNode(long boneId) const
{
    // Returns the first piece whose bone list holds boneId; bone lists beyond the pieces are
    // ignored.
    for (s32 k = 0; k < m_BoneLists.GetSize() && k < m_OtherDatas.GetSize(); ++k)
        for (s32 id : m_BoneLists[k])
            if (id == boneId) return k;
    return -1;
}

// ---------------------------------------------------------------- pieces

s32 Skel_Z::FindOtherData(const Name_Z& name) const
{
    for (s32 i = 0; i < m_OtherDatas.GetSize(); ++i)
        if (PointsDatas_Z* d = m_OtherDatas[i]; d && d->GetName() == name) return i;
    return -1;
}

void Skel_Z::SetBonesHidden(s32 piece, bool hidden)
{
    if (piece < 0 || piece >= m_BoneLists.GetSize()) return;
    for (s32 id : m_BoneLists[piece]) {
        // After EndLoad the ids are global node indexes, which are also the slots of m_Bones.
        Node_Z* bone = GetNode(id);
        if (!bone) continue;
        if (hidden) bone->EnableFlag(NODE_BONE_HIDDEN, 0);
        else bone->DisableFlag(NODE_BONE_HIDDEN, 0);
    }
}

s32 Skel_Z::HideObjectNamed(const Name_Z& name, char forced)
{
    const s32 p = FindOtherData(name);
    if (p < 0) return 0;
    PointsDatas_Z* d = m_OtherDatas[p];
    // Forced hiding ignores the lock and hides every sprite through HideObject(-1) without setting
    // DATAFLAG_HIDDEN; unforced hiding respects the lock and sets the data flag.
    if (forced) {
        SetBonesHidden(p, true);
        d->HideObject(-1);
        return 1;
    }
    // A locked piece is left as it is and counts as 0.
    if (d->IsFlag(DATAFLAG_HIDE_LOCK)) return 0;
    d->EnableFlag(DATAFLAG_HIDDEN);
    SetBonesHidden(p, true);
    return 1;
}

s32 Skel_Z::UnhideObjectNamed(const Name_Z& name, char forced)
{
    const s32 p = FindOtherData(name);
    if (p < 0) return 0;
    PointsDatas_Z* d = m_OtherDatas[p];
    if (forced) {
        SetBonesHidden(p, false);
        d->UnHideObject(-1);
        return 1;
    }
    if (d->IsFlag(DATAFLAG_HIDE_LOCK)) return 0;
    d->DisableFlag(DATAFLAG_HIDDEN);
    SetBonesHidden(p, false);
    return 1;
}

s32 Skel_Z::HideObjects(const char* prefix, char forced)
{
    s32 changed = 0;
    char name[ClassManager_Z::NAME_BUFFER];
    // Names are the prefix plus a two-digit number from 01 to NB_PIECES, such as P01 and P02; the
    // result counts the pieces changed.
    for (int k = 1; k <= NB_PIECES; ++k) {
        snprintf(name, sizeof(name), "%s%02d", prefix ? prefix : "", k);
        changed += HideObjectNamed(Name_Z(name), forced);
    }
    return changed;
}

s32 Skel_Z::UnhideObjects(const char* prefix, char forced)
{
    s32 changed = 0;
    char name[ClassManager_Z::NAME_BUFFER];
    for (int k = 1; k <= NB_PIECES; ++k) {
        snprintf(name, sizeof(name), "%s%02d", prefix ? prefix : "", k);
        changed += UnhideObjectNamed(Name_Z(name), forced);
    }
    return changed;
}

void Skel_Z::ResetObjects()
{
    // Every piece's lock is cleared and its bones shown first. Pieces named HIDE_01 and up are
    // then hidden again, and the bones go back to the rest pose.
    for (s32 i = 0; i < m_OtherDatas.GetSize(); ++i)
        if (PointsDatas_Z* d = m_OtherDatas[i]) {
            d->DisableFlag(DATAFLAG_HIDE_LOCK);
            SetBonesHidden(i, false);
        }
    char name[24];
    for (int k = 1; k <= NB_PIECES; ++k) {
        snprintf(name, sizeof(name), "HIDE_%02d", k);
        const s32 p = FindOtherData(Name_Z(name));
        if (p < 0) continue;
        PointsDatas_Z* d = m_OtherDatas[p];
        if (d->IsFlag(DATAFLAG_HIDE_LOCK)) continue;
        d->EnableFlag(DATAFLAG_HIDDEN);
        SetBonesHidden(p, true);
    }
    Reset();
}

// ---------------------------------------------------------------- bounding sphere

void Skel_Z::UpdateBSphere(char reset)
{
    // With reset the sphere starts tiny at the origin, radius 0.001; otherwise the current sphere
    // is grown.
    Sphere_Z acc = reset ? Sphere_Z(Vec3f(0.0f, 0.0f, 0.0f), 0.001f) : m_BSphere;
    // Lists 1 and then 0 are merged; list 2 plays no part here.
    for (s32 list : {1, 0})
        for (const SphereCol_Z& rec : m_Spheres[list]) {
            Node_Z* bone = rec.m_Bone;
            if (!bone) continue;
            const Mat4x4& m = *bone->GetWorldMatrix();
            // The radius is scaled by the length of the bone matrix's third row: a row (0, 0, 3)
            // triples it.
            const f32 d = m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2];
            acc = acc + Sphere_Z(m * rec.m_Sphere.m_Center, rec.m_Sphere.m_Radius * (d * InvSqrtFast(d)));
        }
    m_BSphere = acc;
}
