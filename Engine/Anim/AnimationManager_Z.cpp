/*
 * Keeps the animation system's shared tables: name tables for nodes and materials, and a map from
 * fixed ids to their indices. It also holds rest poses counted by skeleton name, and per-class
 * speed tables loaded from scene data. Two double-buffered pools hold animation and skeleton
 * messages. Names are found or appended, so an index stays put while a table only grows. Writers
 * fill the current bank during a frame. SwapMsgArray flips banks and empties the new write bank,
 * so messages written in one frame stay readable by handle through the next.
 */
#include "Anim/AnimationManager_Z.h"
#include "Anim/RegMessage_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/LoadBounds_Z.h"
#include "Core/RVLGlobals.h"
#include "Core/Sys_Z.h"
#include "Core/SceneLoad_Z.h"
#include <cstdio>
#include <cstring>

namespace {

s32 FindName(const DynArray_Z<Name_Z, 32>& table, const Name_Z& name)
{
    for (s32 i = 0; i < table.GetSize(); ++i)
        if (table[i] == name) return i;
    return -1;
}

s32 FindOrAdd(DynArray_Z<Name_Z, 32>& table, const Name_Z& name)
{
    const s32 i = FindName(table, name);
    // A new name goes at the end, and its index is returned.
    return i >= 0 ? i : table.Add(name);
}

void SetFixed(DynArray_Z<Name_Z, 32>& names, DynArray_Z<s32, 32>& fixed, const Name_Z& name, s32 fixedId)
{
    if (fixedId < 0) return;
    // Entries between the old size and the new fixed id stay unset (-1 here).
    while (fixed.GetSize() <= fixedId) fixed.Add(-1);
    // Example: with 10 entries, fixed id 12 adds three entries, leaves 10 and 11 at -1, and puts
    // the name's table index in entry 12.
    fixed[fixedId] = FindOrAdd(names, name);
}

} // namespace

AnimationManager_Z::AnimationManager_Z()
{
    // The root marker lets handle marking reach this manager through the global pointer, while
    // that pointer is set.
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_ANIMATION_MANAGER, [] {
        if (gData.m_pAnimationManager) gData.m_pAnimationManager->MarkHandles();
    });
    static const char* const kFirst[] = {"TETE", "POIDRO", "POIGAU", "EPADRO", "EPAGAU",
                                         "BASDOS", "SELLE", "SOL", "TREE", "LINK"};
    // The first ten names get fixed ids 0 to 9 in array order.
    for (s32 i = 0; i < 10; ++i) SetNodeId(Name_Z(kFirst[i]), i);
    // CAMERA is entered before MOVE: their global ids are swapped against their fixed ids.
    SetNodeId(Name_Z("CAMERA"), FIXED_CAMERA);
    SetNodeId(Name_Z("MOVE"), FIXED_MOVE);
    char name[24];
    for (s32 k = 0; k < 16; ++k) {
        snprintf(name, sizeof(name), "DYN%d", (int)k);
        SetNodeId(Name_Z(name), FIXED_DYN0 + k);
    }
    // HIDE_01 to HIDE_16 get fixed ids 28 to 43, and SHOW_01 to SHOW_16 get 44 to 59.
    for (s32 k = 1; k <= 16; ++k) {
        snprintf(name, sizeof(name), "HIDE_%02d", (int)k);
        SetNodeId(Name_Z(name), 27 + k);
        snprintf(name, sizeof(name), "SHOW_%02d", (int)k);
        SetNodeId(Name_Z(name), 43 + k);
    }
    static const char* const kMaterials[] = {"SKIN", "SHOES", "CLOTHE", "HAIRS", "MOUTH", "FACE"};
    for (s32 i = 0; i < NB_FIXED_MATERIALS; ++i) SetMaterialId(Name_Z(kMaterials[i]), i);
    // The message pools exist from construction, and the destructor releases them.
    ReserveMsgArray();
}

AnimationManager_Z::~AnimationManager_Z()
{
    Shut();
    ReleaseMsgArray();
    // Each speed table's entries are flushed before the table itself is deleted.
    for (HashTable_Z*& t : m_SpeedTables) {
        if (t) t->Flush(1);
        delete t;
        t = nullptr;
    }
}

// ---------------------------------------------------------------- names

s32 AnimationManager_Z::GetNodeByName(const Name_Z& name) { return FindOrAdd(m_NodeNames, name); }
void AnimationManager_Z::AddNodeName(const Name_Z& name) { FindOrAdd(m_NodeNames, name); }
void AnimationManager_Z::SetNodeId(const Name_Z& name, s32 fixedId) { SetFixed(m_NodeNames, m_FixedNodeIds, name, fixedId); }
s32 AnimationManager_Z::GetMaterialByName(const Name_Z& name) { return FindOrAdd(m_MaterialNames, name); }
void AnimationManager_Z::AddMaterialName(const Name_Z& name) { FindOrAdd(m_MaterialNames, name); }
void AnimationManager_Z::SetMaterialId(const Name_Z& name, s32 fixedId)
{
    SetFixed(m_MaterialNames, m_FixedMaterialIds, name, fixedId);
}

s32 AnimationManager_Z::GetFixedNodeId(s32 fixedId) const
{
    return (fixedId >= 0 && fixedId < m_FixedNodeIds.GetSize()) ? m_FixedNodeIds[fixedId] : -1;
}

s32 AnimationManager_Z::GetFixedMaterialId(s32 fixedId) const
{
    return (fixedId >= 0 && fixedId < m_FixedMaterialIds.GetSize()) ? m_FixedMaterialIds[fixedId] : -1;
}

// ---------------------------------------------------------------- rest poses

s32 AnimationManager_Z::AddSkelId(const Name_Z& skelName)
{
    // Rest poses are shared by skeleton name: a repeated name adds a reference to its slot instead
    // of taking a new one.
    for (int i = m_SkelNodes.GetFirst(); i >= 0; i = m_SkelNodes.GetNext(i)) {
        if (m_SkelNodes[i].m_Name != skelName) continue;
        ++m_SkelNodes[i].m_Count;
        return i;
    }
    const int slot = m_SkelNodes.Add();
    m_SkelNodes[slot].m_Name = skelName;
    m_SkelNodes[slot].m_Count = 1;
    return slot;
}

AnimationManager_Z::NodeArray* AnimationManager_Z::GetOriginalNode(s32 slot)
{
    return m_SkelNodes.IsUsed(slot) ? &m_SkelNodes[slot] : nullptr;
}

void AnimationManager_Z::RemoveSkelNodes(s32 slot)
{
    if (!m_SkelNodes.IsUsed(slot)) return;
    NodeArray& rest = m_SkelNodes[slot];
    // Nodes are flushed and the slot freed only when the last reference goes.
    if (--rest.m_Count > 0) return;
    rest.m_Nodes.Flush();
    m_SkelNodes.Remove(slot);
}

void AnimationManager_Z::MarkSkelHandles()
{
    for (int i = m_SkelNodes.GetFirst(); i >= 0; i = m_SkelNodes.GetNext(i)) {
        if (!m_SkelNodes[i].m_Count) continue;
        for (Node_ZHdl& n : m_SkelNodes[i].m_Nodes)
            if (Node_Z* node = n) node->MarkHandles();
    }
}

int AnimationManager_Z::MarkHandles()
{
    ClassNameResManager_Z::MarkHandles();
    MarkSkelHandles();
    return 1;
}

// ---------------------------------------------------------------- animation classes

void AnimationManager_Z::Load(const Name_Z& className, const Name_Z& setName, void** ppData)
{
    ClassNameResManager_Z::Load(className, setName, ppData);
    long id = -1;
    // The class id comes from the base load; without one, no speed is read.
    if (SceneLoadFailed_Z() || !GetClassID(className, setName, id, 0)) return;
    // Speed tables and class names grow together, so both are indexed by class id. Skipped ids
    // hold null and an empty name.
    while (m_SpeedTables.GetSize() <= id) {
        m_SpeedTables.Add(nullptr);
        m_AnimClassNames.Add(Name_Z());
    }
    m_AnimClassNames[(int)id] = className;
    if (!m_SpeedTables[(int)id]) m_SpeedTables[(int)id] = new HashTable_Z(16);
    HashTable_Z* table = m_SpeedTables[(int)id];
    u32 count = 0;
    Sys_Z::Read(ppData, count);
    // Each speed record takes 8 bytes: a key, then a speed.
    if (SceneLoadFailed_Z() || !SceneLoadCheckCount_Z(ppData, count, 8, "AnimationManager", "speed")) return;
    for (u32 i = 0; i < count; ++i) {
        s32 key;
        f32 speed;
        Sys_Z::Read(ppData, key);
        Sys_Z::Read(ppData, speed);
        if (!table) continue;
        S32Hash_Z* e = new S32Hash_Z(key);
        if (!e) continue;
        // The float's bits are stored in the entry's integer value and copied back out the same
        // way in GetAnimSpeed.
        memcpy(&e->m_nValue, &speed, sizeof(speed));
        BaseHashElem_Z* found;
        if (!table->Insert(e, found, 0)) delete e;   // a repeated key keeps its first speed
    }
}

void AnimationManager_Z::UpdateLinks(const Name_Z& className, const Name_Z& setName)
{
    ClassNameResManager_Z::UpdateLinks(className, setName);
}

f32 AnimationManager_Z::GetAnimSpeed(long classId, long key)
{
    // An unknown class or key yields a speed of 1.
    if (classId < 0 || classId >= m_SpeedTables.GetSize() || !m_SpeedTables[(int)classId]) return 1.0f;
    S32Hash_Z probe((s32)key);
    BaseHashElem_Z* found;
    if (!m_SpeedTables[(int)classId]->Search(&probe, found)) return 1.0f;
    f32 speed;
    memcpy(&speed, &found->m_nValue, sizeof(speed));
    return speed;
}

void AnimationManager_Z::RemoveAnimClassId(const Name_Z& className)
{
    for (int i = 0; i < m_AnimClassNames.GetSize(); ++i) {
        // Only the first entry with that name and a table is cleared. Its slot stays, empty, in
        // both arrays.
        if (m_AnimClassNames[i] != className || !m_SpeedTables[i]) continue;
        m_SpeedTables[i]->Flush(1);
        delete m_SpeedTables[i];
        m_SpeedTables[i] = nullptr;
        m_AnimClassNames[i] = Name_Z();
        return;
    }
}

// ---------------------------------------------------------------- message pools

void AnimationManager_Z::ReserveMsgArray()
{
    ReleaseMsgArray();
    for (int b = 0; b < 2; ++b) {
        // Two banks of NB_POOL_MESSAGES records for each kind, with both write banks starting at
        // 0.
        m_pRegMessages[b] = new RegMessage_Z[NB_POOL_MESSAGES];
        m_pSkelMessages[b] = new SkelMessage_Z[NB_POOL_MESSAGES];
        m_NbRegMessages[b] = m_NbSkelMessages[b] = 0;
    }
    m_RegWrite = m_SkelWrite = 0;
}

void AnimationManager_Z::ReleaseMsgArray()
{
    for (int b = 0; b < 2; ++b) {
        delete[] m_pRegMessages[b];
        delete[] m_pSkelMessages[b];
        m_pRegMessages[b] = nullptr;
        m_pSkelMessages[b] = nullptr;
        m_NbRegMessages[b] = m_NbSkelMessages[b] = 0;
    }
}

void AnimationManager_Z::SwapMsgArray()
{
    m_RegWrite = 1 - m_RegWrite;
    // The bank written last frame stays readable. The new write bank starts empty, and the
    // full-pool report may fire again.
    m_NbRegMessages[m_RegWrite] = 0;
    m_SkelWrite = 1 - m_SkelWrite;
    m_NbSkelMessages[m_SkelWrite] = 0;
    m_RegFullSaid = m_SkelFullSaid = 0;
}

RegMessage_Z* AnimationManager_Z::NewRegMessage(s32& handle)
{
    handle = -1;
    s32& count = m_NbRegMessages[m_RegWrite];
    if (!m_pRegMessages[m_RegWrite]) return nullptr;
    // A full bank returns null with handle -1 and reports this once per frame.
    if (count >= NB_POOL_MESSAGES) {
        if (!m_RegFullSaid) ConsoleReport("AnimationManager : more than %d animation messages in one frame; the rest are dropped",
                                          NB_POOL_MESSAGES);
        m_RegFullSaid = 1;
        return nullptr;
    }
    // Handles run across both banks: bank 1, index 5 gives NB_POOL_MESSAGES + 5.
    handle = m_RegWrite * NB_POOL_MESSAGES + count;
    RegMessage_Z& r = m_pRegMessages[m_RegWrite][count++];
    r = RegMessage_Z();
    return &r;
}

SkelMessage_Z* AnimationManager_Z::NewSkelMessage(s32& handle)
{
    handle = -1;
    s32& count = m_NbSkelMessages[m_SkelWrite];
    if (!m_pSkelMessages[m_SkelWrite]) return nullptr;
    if (count >= NB_POOL_MESSAGES) {
        if (!m_SkelFullSaid) ConsoleReport("AnimationManager : more than %d skeleton contacts in one frame; the rest are dropped",
                                           NB_POOL_MESSAGES);
        m_SkelFullSaid = 1;
        return nullptr;
    }
    handle = m_SkelWrite * NB_POOL_MESSAGES + count;
    SkelMessage_Z& r = m_pSkelMessages[m_SkelWrite][count++];
    r = SkelMessage_Z();
    return &r;
}

// Bit 8 of the handle selects the bank, so handle 261 reads bank 1.
s32 AnimationManager_Z::GetNbRegMessage(long handle) const { return m_NbRegMessages[((u32)handle >> 8) & 1]; }

RegMessage_Z& AnimationManager_Z::GetRegMessage(long handle)
{
    // The index is the handle's low 8 bits, so 261 gives index 5.
    return m_pRegMessages[((u32)handle >> 8) & 1][(u32)handle & 0xFF];
}

// Skeleton contacts are read from the bank not being written, which holds the previous frame's
// records.
s32 AnimationManager_Z::GetNbSkelMessage() const { return m_NbSkelMessages[1 - m_SkelWrite]; }

SkelMessage_Z& AnimationManager_Z::GetSkelMessage(long handle)
{
    return m_pSkelMessages[1 - m_SkelWrite][(u32)handle & 0xFF];
}
