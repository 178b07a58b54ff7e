/*
 * Keeps reference-counted banks of object data and a pool of NB_BANK_NODES spare scene nodes. The
 * constructor registers a root marker, so the handle manager reaches every banked object and
 * pooled node through MarkHandles. It also installs two core hooks through which other code hands
 * back single objects and whole banks. A bank is made with a user count, filled with AddObject,
 * and removed once FreeBank has been called that many times. Nodes are lent by GetFreeNode and
 * returned by FreeNode, which strips their links so they can be lent again.
 */
#include "System/ObjectBankManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/Node_Z.h"
#include "Render/ObjectDatas_Z.h"
#include <cstdio>

namespace {

void MarkObjectBanks()
{
    if (gData.m_pObjectBankManager) gData.m_pObjectBankManager->MarkHandles();
}

} // namespace

// The movers of banked objects give them back through these.
static void FreeBankObjectHook(long bank, BaseObject_ZHdl& node, BaseObject_ZHdl& data)
{
    ObjectBankManager_Z* bm = gData.m_pObjectBankManager;
    if (!bm) return;
    // The caller's handles are copied and then cleared, so the caller no longer holds the node or
    // object when they are freed.
    Node_ZHdl n(node);
    ObjectDatas_ZHdl d(data);
    node = BaseObject_ZHdl();
    data = BaseObject_ZHdl();
    bm->FreeNode(n);
    bm->FreeObject(bank, d);
}

static void FreeBankHook(long bank)
{
    if (ObjectBankManager_Z* bm = gData.m_pObjectBankManager) bm->FreeBank(bank);
}

ObjectBankManager_Z::ObjectBankManager_Z()
{
    HandleManager_Z::SetRootMarker(HANDLE_ROOT_OBJECT_BANKS, MarkObjectBanks);
    CoreHooks_Z::FreeBankObject = FreeBankObjectHook;
    CoreHooks_Z::FreeBank = FreeBankHook;
    // The in-use bits follow the node pool one to one, and all start clear, so every node starts
    // free.
    m_BankNodes.SetSize(NB_BANK_NODES);
    m_NodeInUse.SetSize(NB_BANK_NODES);
    m_NodeInUse.ClearAllBits();
    ClassManager_Z* cm = gData.m_pClassManager;
    // Without a class manager the pool is sized but no nodes are created.
    if (!cm) return;
    for (s32 k = 0; k < NB_BANK_NODES; ++k) {
        char name[32];
        // Names run BankNode#0000, BankNode#0001 and so on.
        snprintf(name, sizeof(name), "BankNode#%04d", int(k));
        m_BankNodes[k] = cm->NewObject(Name_Z("Node"), Name_Z(name));
    }
}

ObjectBankManager_Z::~ObjectBankManager_Z()
{
    m_BankNodes.Flush();
    for (s32 i = m_Banks.GetFirst(); i >= 0; i = m_Banks.GetNext(i)) m_Banks.Remove(i);
}

void ObjectBankManager_Z::MarkHandles()
{
    for (s32 i = m_Banks.GetFirst(); i >= 0; i = m_Banks.GetNext(i))
        for (ObjectDatas_ZHdl& h : m_Banks[i].m_Objects)
            if (BaseObject_Z* o = h) o->MarkHandles();
    for (Node_ZHdl& h : m_BankNodes)
        if (BaseObject_Z* o = h) o->MarkHandles();
}

s32 ObjectBankManager_Z::NewBank(s32 users)
{
    const s32 bank = m_Banks.Add();
    m_Banks[bank].m_Users = users;
    return bank;
}

s32 ObjectBankManager_Z::AddObject(long bank, const ObjectDatas_ZHdl& object)
{
    // An unknown bank gives -1.
    if (!IsBank(bank)) return -1;
    ObjectBank& b = m_Banks[s32(bank)];
    const s32 i = b.m_Objects.Add(object);
    // The in-use bits grow with the object list, and a newly added object starts marked free.
    b.m_InUse.SetSize(b.m_Objects.GetSize());
    b.m_InUse.ClearBit(i);
    return i;
}

void ObjectBankManager_Z::FreeBank(long bank)
{
    if (!IsBank(bank)) return;
    ObjectBank& b = m_Banks[s32(bank)];
    // Example: a bank made with 2 users survives the first call (2 to 1) and is removed on the
    // second (1 to 0).
    if (--b.m_Users > 0) return;
    m_Banks.Remove(s32(bank));   // releases the object handles and frees the arrays
}

void ObjectBankManager_Z::FreeObject(long bank, ObjectDatas_ZHdl& object)
{
    if (!IsBank(bank)) return;
    ObjectBank& b = m_Banks[s32(bank)];
    BaseObject_Z* target = object;
    // Only the first matching entry is marked free; its handle stays in the bank and only the
    // caller's handle is cleared. An object not found in the bank leaves the caller's handle as it
    // was.
    for (s32 i = 0; i < b.m_Objects.GetSize(); ++i) {
        if ((BaseObject_Z*)b.m_Objects[i] != target) continue;
        if (i < b.m_InUse.GetSize()) b.m_InUse.ClearBit(i);
        object = ObjectDatas_ZHdl();
        return;
    }
}

Node_ZHdl ObjectBankManager_Z::GetFreeNode()
{
    // k is the first node not in use, or negative when all are lent out, in which case an empty
    // handle is returned.
    const s32 k = m_NodeInUse.FindFirstBit(0, 0);
    if (k < 0) return Node_ZHdl();
    m_NodeInUse.SetBit(k);
    return m_BankNodes[k];
}

void ObjectBankManager_Z::FreeNode(Node_ZHdl& node)
{
    Node_Z* target = node;
    if (!target) return;
    for (s32 k = 0; k < NB_BANK_NODES; ++k) {
        // Only a node of this pool that is currently lent out is reset; any other node is left
        // alone and the caller keeps its handle.
        if (!m_NodeInUse.GetBit(k) || (Node_Z*)m_BankNodes[k] != target) continue;
        m_NodeInUse.ClearBit(k);
        // The node is detached and cleared of child, object, object data, light, fog and agent so
        // the next borrower gets a bare node; Changed follows both the object change and the data
        // change.
        target->Remove(0);
        target->GetHeadSon() = Node_ZHdl();
        target->SetObject(Object_ZHdl());
        target->Changed();
        target->SetObjectDatas(ObjectDatas_ZHdl());
        target->Changed();
        target->SetLight(Light_ZHdl());
        target->SetFog(HFog_ZHdl());
        target->GetAgent() = BaseObject_ZHdl();
        node = Node_ZHdl();
        return;
    }
}
