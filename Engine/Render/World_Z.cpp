// World_Z: loading, linking, the per-frame update, collectables and node queries
#include "Render/World_Z.h"
#include "Render/ObjectDatas_Z.h"
#include "Render/ObjectHooks_Z.h"
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SystemObjects_Z.h"
#include "Render/MaterialManager_Z.h"
#include "Core/SceneLoad_Z.h"
#include "Render/WorldManager_Z.h"
#include "Anim/AnimFrame_Z.h"
#include "Agents/CameraZone_Z.h"
#include "Agents/GameObj_Z.h"
#include "Move/Graph_Z.h"
#include "Render/Occluder_Z.h"
#include "Render/CullMask_Z.h"
#include "Render/Warp_Z.h"

namespace {

// Name given to load failure and link reports from this file.
const char* const WHO = "World";

// Collectables keep node handles as plain values; this resolves one and gives null when there is
// no class manager or the pointer is not a Node_Z.
Node_Z* NodeOfHandle(u32 value)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    return cm ? dynamic_cast<Node_Z*>(cm->GetPtr(value)) : nullptr;
}

} // namespace

World_Z::World_Z() = default;

World_Z::~World_Z()
{
    // The game object is taken out of the system objects before its handle is dropped below.
    if (SystemObjects_Z* sd = SystemObjects_Z::Get(); sd && m_GameObj.IsValid()) sd->RemoveExtGameObj(m_GameObj);
    for (s32 i = m_Collectables.GetFirst(); i >= 0; i = m_Collectables.GetNext(i)) m_Collectables.Remove(i);
    m_Collectables.SetSize(0);
    m_GameObj = GameObj_ZHdl();
    m_Warp = Warp_ZHdl();
    m_CullMasks.Flush();
    for (s32 i = 0; i < m_NbOccluders; ++i) m_Occluders[i] = Occluder_ZHdl();
    m_Graphs.Flush();
    for (s32 i = 0; i < m_NbCameraZones; ++i) m_CameraZones[i] = CameraZone_ZHdl();
    m_AnimFrames.Flush();
    m_CollisionGrid.Flush();
    m_OmniGrid.Flush();
    m_DisplayGrid.Flush();
    m_Root = Node_ZHdl();
    m_RemovedNodes.Flush();
    m_OmniList.Flush();
    m_NodeList.Flush();
}

// ---------------------------------------------------------------- loading

bool World_Z::Fail(void** ppData, const char* why)
{
    // Marks the world failed and reports the reason; returns false so callers can return its
    // result.
    m_bLoadFailed = true;
    SceneLoadFail_Z(ppData, WHO, why);
    return false;
}

template <class H, int S>
bool World_Z::LoadIds(void** ppData, DynArray_Z<H, S, 1, 0>& list, const char* what)
{
    u32 n;
    Sys_Z::Read(ppData, n);
    // A count refused by SceneLoadCheckCount_Z fails the world before the list is sized, so
    // nothing of that list is read.
    if (!SceneLoadCheckCount_Z(ppData, n, 4, WHO, what)) {
        m_bLoadFailed = true;
        return false;
    }
    // Until EndLoad resolves them, these handles hold ids rather than live links.
    list.SetSize(s32(n));
    for (H& h : list) ClassManager_Z::LoadLink(h, ppData);
    return true;
}

bool World_Z::LoadIds(void** ppData, NodeArray_Z& list, const char* what)
{
    return LoadIds<Node_ZHdl, 32>(ppData, list, what);
}

void World_Z::Load(void** ppData)
{
    // Cleared first so that only failures of this record refuse the world.
    m_bLoadFailed = false;
    ResourceObject_Z::Load(ppData);

    u32 slots;
    Sys_Z::Read(ppData, slots);
    // More than MAX_COLLECTABLE_SLOTS fails the load; zero leaves the list untouched.
    if (slots > MAX_COLLECTABLE_SLOTS) {
        Fail(ppData, "too many collectable slots");
        return;
    }
    if (slots) m_Collectables.SetSize(s32(slots));

    // The record is read strictly in this order: the three node lists, root, three grids,
    // animation frames, camera zones, graphs, occluders, cull masks, warp, game object. Any
    // failure returns at once, leaving the rest unread.
    if (!LoadIds(ppData, m_NodeList, "node") || !LoadIds(ppData, m_RemovedNodes, "removed node") ||
        !LoadIds(ppData, m_OmniList, "omni node"))
        return;
    ClassManager_Z::LoadLink(m_Root, ppData);

    if (!m_DisplayGrid.Load(ppData) || !m_OmniGrid.Load(ppData) || !m_CollisionGrid.Load(ppData)) {
        Fail(ppData, "bad grid record");
        return;
    }

    u32 n;
    Sys_Z::Read(ppData, n);
    if (!SceneLoadCheckCount_Z(ppData, n, 4, WHO, "animation frame")) {
        m_bLoadFailed = true;
        return;
    }
    m_AnimFrames.SetSize(s32(n));
    for (AnimFrame_ZHdl& frame : m_AnimFrames) {
        BaseObject_ZHdl h;
        // Animation frames are whole objects nested in the record, not links; the handle is kept
        // even when the load fails.
        const bool ok = LoadNestedObject_Z(h, ppData, Name_Z("AnimFrame"), WHO);
        frame = h;
        if (!ok) {
            m_bLoadFailed = true;
            return;
        }
    }

    Sys_Z::Read(ppData, n);
    // Counts above the fixed camera zone and occluder arrays are refused before any slot is
    // written.
    if (n > u32(MAX_CAMERA_ZONES)) {
        Fail(ppData, "more than 8 camera zones");
        return;
    }
    m_NbCameraZones = s32(n);
    for (s32 i = 0; i < m_NbCameraZones; ++i) ClassManager_Z::LoadLink(m_CameraZones[i], ppData);

    if (!LoadIds(ppData, m_Graphs, "graph")) return;

    Sys_Z::Read(ppData, n);
    if (n > u32(MAX_OCCLUDERS)) {
        Fail(ppData, "more than 8 occluders");
        return;
    }
    m_NbOccluders = s32(n);
    for (s32 i = 0; i < m_NbOccluders; ++i) ClassManager_Z::LoadLink(m_Occluders[i], ppData);

    if (!LoadIds(ppData, m_CullMasks, "cull mask")) return;
    ClassManager_Z::LoadLink(m_Warp, ppData);
    ClassManager_Z::LoadLink(m_GameObj, ppData);
    // A failure reported elsewhere during the scene load also marks this world.
    if (SceneLoadFailed_Z()) m_bLoadFailed = true;
}

// Grid entries stand only for nodes of this world: an entry naming a node outside the node
// list would keep a pointer that nothing takes out of the grid when that node goes.
void World_Z::DropForeignEntries(SeadHandle_Z& grid)
{
    s32 dropped = 0;
    for (s32 i = 0; i < grid.GetNbEntries(); ++i) {
        Node_Z* node = grid.GetEntry(i).m_pNode;
        // The comparison needs m_WorldId, which AddWorld sets at 666; that is why the three calls
        // come after it. Foreign entries are nulled, not removed, and counted in one report.
        if (node && node->GetWorldId() != m_WorldId) {
            const_cast<SeadEntry_Z&>(grid.GetEntry(i)).m_pNode = nullptr;
            ++dropped;
        }
    }
    if (dropped)
        ConsoleReport("World %08X: %d grid entries name nodes outside its node list; ignored", m_Name.m_ID,
                      int(dropped));
}

void World_Z::EndLoad()
{
    // The links are resolved even for a refused record: until then they hold ids, which must
    // not be released or followed as handles.
    for (Node_ZHdl& h : m_NodeList) ResolveLink_Z<Node_Z>(h, WHO, m_Name, "node");
    for (Node_ZHdl& h : m_RemovedNodes) ResolveLink_Z<Node_Z>(h, WHO, m_Name, "removed node");
    for (Node_ZHdl& h : m_OmniList) ResolveLink_Z<Node_Z>(h, WHO, m_Name, "omni node");
    ResolveLink_Z<Node_Z>(m_Root, WHO, m_Name, "root");
    for (s32 i = 0; i < m_NbCameraZones; ++i) ResolveLink_Z<CameraZone_Z>(m_CameraZones[i], WHO, m_Name, "camera zone");
    for (Graph_ZHdl& h : m_Graphs) ResolveLink_Z<Graph_Z>(h, WHO, m_Name, "graph");
    for (s32 i = 0; i < m_NbOccluders; ++i) ResolveLink_Z<Occluder_Z>(m_Occluders[i], WHO, m_Name, "occluder");
    for (CullMask_ZHdl& h : m_CullMasks) ResolveLink_Z<CullMask_Z>(h, WHO, m_Name, "cull mask");
    ResolveLink_Z<Warp_Z>(m_Warp, WHO, m_Name, "warp");
    ResolveLink_Z<GameObj_Z>(m_GameObj, WHO, m_Name, "game object");
    // A refused world is cleared by Refuse, and its game object handle is dropped so it is neither
    // added to the system objects nor registered with the world manager.
    if (m_bLoadFailed) {
        ConsoleReport("World %08X: its record was malformed; the world is not loaded", m_Name.m_ID);
        Refuse();
        m_GameObj = GameObj_ZHdl();
        return;
    }
    m_DisplayGrid.EndLoad();
    m_OmniGrid.EndLoad();
    m_CollisionGrid.EndLoad();
    if (SystemObjects_Z* sd = SystemObjects_Z::Get(); sd && m_GameObj.IsValid()) sd->AddExtGameObj(m_GameObj);
    if (gData.m_pWorldManager) gData.m_pWorldManager->AddWorld(World_ZHdl(GetHandle()));
    DropForeignEntries(m_DisplayGrid);
    DropForeignEntries(m_OmniGrid);
    DropForeignEntries(m_CollisionGrid);
}

// A depth-first walk from the root on an explicit stack, with NODE_ZONE_MARK as the visited mark.
// It fails on a node met twice, a son whose father or previous-brother link disagrees, a listed
// node the walk never met, or a removed node whose father chain does not end. The offender's name
// id goes to *offender, and every mark set is cleared before returning.
bool World_Z::CheckTree(u32* offender)
{
    u32 dummy;
    // dummy lets callers pass a null offender.
    u32& bad = offender ? *offender : dummy;
    bad = 0;
    Node_Z* root = m_Root;
    // The zone mark (clear between zone queries) marks the nodes met; the step bound holds
    // even if a link were missed.
    const s32 bound = gData.m_pClassManager ? gData.m_pClassManager->GetTableSize() : 0;
    DynArray_Z<Node_Z*, 64, 1, 0> stack, met;
    // A root that has a father fails at once and is reported as the offender.
    bool ok = !root || !root->GetFather().IsValid();
    if (root && ok) stack.Add(root);
    if (!ok) bad = root->GetName().m_ID;
    while (ok && stack.GetSize()) {
        Node_Z* n = stack.Last();
        // Pops the last node; sons are pushed head first, so the last son is visited first.
        stack.SetSize(stack.GetSize() - 1, 1);
        if ((n->GetFlags() & NODE_ZONE_MARK) || met.GetSize() >= bound) {
            bad = n->GetName().m_ID;
            ok = false;
            break;
        }
        n->SetFlags(n->GetFlags() | NODE_ZONE_MARK);
        met.Add(n);
        Node_Z* prev = nullptr;
        for (Node_Z* son = n->GetHeadSon(); son; son = son->GetNextBrother()) {
            // The head son must have no previous brother, and each later son must point back to
            // the son before it.
            if ((Node_Z*)son->GetFather() != n || (Node_Z*)son->GetPrevBrother() != prev ||
                (son->GetFlags() & NODE_ZONE_MARK) || stack.GetSize() >= bound) {
                bad = son->GetName().m_ID;
                ok = false;
                break;
            }
            stack.Add(son);
            prev = son;
        }
    }
    // NOTE: the walk from the root alone let a listed node hang outside it (nodes that are
    // each other's father, with no root at all): every node of the node and omni lists must
    // be one the walk met, so its father links lead to the root without a loop.
    for (const NodeArray_Z* list : {&m_NodeList, &m_OmniList}) {
        // Once ok is false, these loops stop and the first offender found is kept.
        for (s32 i = 0; ok && i < list->GetSize(); ++i) {
            Node_Z* n = (*list)[i];
            if (n && !(n->GetFlags() & NODE_ZONE_MARK)) {
                bad = n->GetName().m_ID;
                ok = false;
            }
        }
    }
    // A removed node hangs from nothing: its father chain, if any, must end.
    for (s32 i = 0; ok && i < m_RemovedNodes.GetSize(); ++i) {
        s32 steps = 0;
        Node_Z* n = m_RemovedNodes[i];
        // A father chain longer than the bound counts as a loop.
        for (Node_Z* f = n; f && ok; f = f->GetFather()) {
            if (++steps > bound) {
                bad = n->GetName().m_ID;
                ok = false;
            }
        }
    }
    // Marks are cleared on every path; a mark left set would break later zone queries and the next
    // check.
    for (Node_Z* n : met) n->SetFlags(n->GetFlags() & ~NODE_ZONE_MARK);
    return ok;
}

// m_bLoadFailed is set so AfterEndLoad does nothing for a refused world.
void World_Z::Refuse()
{
    m_DisplayGrid.Flush();
    m_OmniGrid.Flush();
    m_CollisionGrid.Flush();
    m_NodeList.Flush();
    m_RemovedNodes.Flush();
    m_OmniList.Flush();
    m_Root = Node_ZHdl();
    m_bLoadFailed = true;
}

void World_Z::AfterEndLoad()
{
    // Worlds refused in EndLoad skip both the tree check and script initialisation.
    if (m_bLoadFailed) return;
    u32 offender = 0;
    if (!CheckTree(&offender)) {
        // NOTE: a tree whose links loop or disagree would hang every walk: the world keeps
        // no node, so nothing walks them through it.
        ConsoleReport("World %08X: its node links do not form a tree (node %08X); the world is refused",
                      m_Name.m_ID, offender);
        Refuse();
        return;
    }
    // The script manager's world preparation: agents for the nodes, the game's own set-up.
    if (!gData.m_pScriptManager) return;
    const World_ZHdl world(GetHandle());
    // InitWorld runs before AfterInitWorld; both get the same handle.
    gData.m_pScriptManager->InitWorld(world);
    gData.m_pScriptManager->AfterInitWorld(world);
}

int World_Z::MarkHandles()
{
    // When the base marking returns 0, none of the world's links are marked and 0 is returned.
    if (!ResourceObject_Z::MarkHandles()) return 0;
    auto mark = [](BaseObject_Z* o) {
        if (o) o->MarkHandles();
    };
    for (Node_ZHdl& h : m_NodeList) mark(h);
    for (Node_ZHdl& h : m_RemovedNodes) mark(h);
    for (AnimFrame_ZHdl& h : m_AnimFrames) mark(h);
    mark(m_Root);
    for (s32 i = 0; i < m_NbCameraZones; ++i) mark(m_CameraZones[i]);
    for (Graph_ZHdl& h : m_Graphs) mark(h);
    for (s32 i = 0; i < m_NbOccluders; ++i) mark(m_Occluders[i]);
    for (CullMask_ZHdl& h : m_CullMasks) mark(h);
    mark(m_Warp);
    mark(m_GameObj);
    return 1;
}

// ---------------------------------------------------------------- per frame

void World_Z::Update(float dt)
{
    // Animations run before lighting, and both before the root's update.
    UpdateAnims(dt);
    UpdateLightning();
    if (Node_Z* root = m_Root) root->Update();
}

void World_Z::Reset()
{
    // Collectables are restored first, then the animation frames are reset, then the material
    // manager if there is one.
    RestoreCollectable();
    ResetAnimFrames();
    if (gData.m_pMaterialManager) gData.m_pMaterialManager->Reset();
}

void World_Z::UpdateAnims(float dt)
{
    // Orders given in the message pass are seen by the update pass of the same frame.
    for (s32 i = 0; i < m_AnimFrames.GetSize(); ++i)
        if (AnimFrame_Z* frame = m_AnimFrames[i]) frame->UpdateMessage(dt);
    // Second pass: by now every frame has taken its messages for this frame.
    for (s32 i = 0; i < m_AnimFrames.GetSize(); ++i)
        if (AnimFrame_Z* frame = m_AnimFrames[i]) frame->Update();
}

void World_Z::ResetAnimFrames()
{
    for (AnimFrame_ZHdl& h : m_AnimFrames)
        if (AnimFrame_Z* frame = h) frame->ResetAnim();
}

AnimFrame_ZHdl& World_Z::GetAnimationOnNode(const Node_ZHdl& node)
{
    // NOTE: a world without animations has no first entry to give: a null handle instead.
    if (!m_AnimFrames.GetSize()) {
        // Reset on each call, so the returned reference is null even if a caller wrote through it
        // before.
        m_NoAnimFrame = AnimFrame_ZHdl();
        return m_NoAnimFrame;
    }
    for (AnimFrame_ZHdl& h : m_AnimFrames)
        if (AnimFrame_Z* frame = h; frame && frame->GetNode() == node) return h;
    // With no match the first frame is returned, so StartAnimationOnNode then starts that frame
    // rather than failing.
    return m_AnimFrames[0];
}

bool World_Z::StartAnimationOnNode(const Node_ZHdl& node)
{
    AnimFrame_Z* frame = GetAnimationOnNode(node);
    if (!frame) return false;
    frame->DoStart(0.0f, 0.0f, -1.0f);
    return true;
}

void World_Z::UpdateLightning()
{
    Node_Z* root = m_Root;
    // Does nothing unless the root carries NODE_LIGHTING_CHANGED; the flag is cleared once the
    // light is set.
    if (!root || !(root->GetFlags() & NODE_LIGHTING_CHANGED)) return;
    Light_ZHdl light;
    // Without system objects the light handle stays null.
    if (SystemObjects_Z* sd = SystemObjects_Z::Get()) light = sd->GetDefaultLight();
    root->SetLightning(light, HFog_ZHdl());
    root->SetFlags(root->GetFlags() & ~NODE_LIGHTING_CHANGED);
    // Level-of-detail instances take their ground's new light at once.
    for (Node_ZHdl& h : m_NodeList) {
        Node_Z* node = h;
        Object_Z* object = node ? (Object_Z*)node->GetObject() : nullptr;
        if (!object || object->GetGeometryType() != OBJECT_LOD) continue;
        // The hook is optional; without it level-of-detail nodes are skipped.
        if (ObjectHooks_Z::ResetLodLight) ObjectHooks_Z::ResetLodLight(node->GetObjectDatas(), node);
    }
}

// ---------------------------------------------------------------- collectables

void World_Z::PushCollectable(ColLineResult_Z& hit, float delay)
{
    // Only hits flagged as a rotating-shape element or a level-of-detail collectable are recorded.
    if (!(hit.GetHighFlags() & (COLFLAG_HI_ROTSHAPE_ELEMENT | COLFLAG_HI_LOD_COLLECTABLE))) return;
    Node_Z* node = hit.m_pNode;
    // NOTE: a hit without node or without object data is not recorded (the original read
    // the data's flags without a test).
    ObjectDatas_Z* data = node ? (ObjectDatas_Z*)node->GetObjectDatas() : nullptr;
    if (!data || data->IsFlag(DATAFLAG_NOT_COLLECTABLE)) return;
    CollectableStack item;
    // Kept as a plain handle value and resolved at pop time, so a node gone since then gives null
    // and is skipped.
    item.m_Node = node->GetHandle().GetValue();
    item.m_Element = hit.m_Element;
    item.m_Elapsed = 0.0f;
    item.m_Delay = delay;
    m_Collectables.Add(item);
}

void World_Z::PopCollectable(float dt)
{
    for (s32 i = m_Collectables.GetFirst(); i >= 0; i = m_Collectables.GetNext(i)) {
        CollectableStack& item = m_Collectables[i];
        // A delay of zero or less never expires here; such items wait for RestoreCollectable.
        // Example: delay 2 with dt 0.5 reaches elapsed 2.0 on the fourth call and still waits (2
        // <= 2); the fifth call unhides it.
        if (item.m_Delay <= 0.0f) continue;
        item.m_Elapsed += dt;
        if (item.m_Elapsed <= item.m_Delay) continue;
        if (Node_Z* node = NodeOfHandle(item.m_Node))
            if (ObjectDatas_Z* data = node->GetObjectDatas()) data->UnHideObject(item.m_Element);
        m_Collectables.Remove(i);
    }
}

void World_Z::RestoreCollectable()
{
    // Restores every item at once, whatever its delay, and empties the list.
    for (s32 i = m_Collectables.GetFirst(); i >= 0; i = m_Collectables.GetNext(i)) {
        const CollectableStack& item = m_Collectables[i];
        if (Node_Z* node = NodeOfHandle(item.m_Node))
            if (ObjectDatas_Z* data = node->GetObjectDatas()) data->UnHideObject(item.m_Element);
        m_Collectables.Remove(i);
    }
}

// ---------------------------------------------------------------- queries

Node_ZHdl World_Z::GetNodeByName(const Name_Z& name) const
{
    // The node list is searched before the removed nodes; the first name match wins.
    for (const Node_ZHdl& h : m_NodeList)
        if (Node_Z* n = h; n && n->GetName() == name) return h;
    for (const Node_ZHdl& h : m_RemovedNodes)
        if (Node_Z* n = h; n && n->GetName() == name) return h;
    return Node_ZHdl();
}

s32 World_Z::GetNodesByObjectType(NodeArray_Z& out, long kind) const
{
    // out is emptied first; the returned count is its size.
    out.Flush();
    for (const Node_ZHdl& h : m_NodeList) {
        Node_Z* n = h;
        Object_Z* o = n ? (Object_Z*)n->GetObject() : nullptr;
        if (o && o->GetGeometryType() == kind) out.Add(h);
    }
    return out.GetSize();
}

void World_Z::GetAllNodes()
{
    // The node list is rebuilt from the root's tree; without a root it stays empty.
    m_NodeList.Empty();
    if (Node_Z* root = m_Root) root->GetAllNodes(m_NodeList);
}

// The omni list is rebuilt as the node-list nodes whose object has the omni type.
void World_Z::ReinitOmnis() { GetNodesByObjectType(m_OmniList, OBJECT_OMNI); }

// Returns 1 for a null node, one already in the removed list, or one without a father. Otherwise
// the node is detached with Remove(0), appended to the removed list, and 0 is returned.
char World_Z::IsRemovedNode(Node_ZHdl& node)
{
    Node_Z* n = node;
    if (!n) return 1;
    for (const Node_ZHdl& h : m_RemovedNodes)
        if ((Node_Z*)h == n) return 1;
    if (!n->GetFather().IsValid()) return 1;
    n->Remove(0);
    m_RemovedNodes.Add(node);
    return 0;
}

bool World_Z::GetCameraZone(const Vec3f& position, CameraZoneData_Z& data, long id)
{
    // Zones are tried from the last slot down; an id of 0 or more restricts the search to that
    // slot. The first zone that fills data wins and is stored in it.
    for (s32 i = m_NbCameraZones - 1; i >= 0; --i) {
        if (id >= 0 && i != id) continue;
        CameraZone_Z* z = m_CameraZones[i];
        if (z && z->GetCameraZoneData(position, data)) {
            data.m_CameraZone = m_CameraZones[i];
            return true;
        }
    }
    return false;
}

CameraZone_ZHdl World_Z::GetCameraZoneSphere(Sphere_Z& sphere)
{
    if (m_NbCameraZones <= 0) return CameraZone_ZHdl();
    // The last camera zone is returned; sphere is only written when that zone exists.
    CameraZone_ZHdl zone = m_CameraZones[m_NbCameraZones - 1];
    if (CameraZone_Z* z = zone) sphere = z->GetBSphere();
    return zone;
}
