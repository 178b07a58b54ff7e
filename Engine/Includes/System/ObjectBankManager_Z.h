// ObjectBankManager_Z: pools of ready-made scene objects (gData.m_pObjectBankManager):
// numbered banks of per-node object data shared by their users, and 128 spare nodes
// "BankNode#0000" to "BankNode#0127" made at start-up. A root of the handle collector:
// everything it holds is marked, handed out or not. Created by ProgramInit after the system
// data; its arrays live in the main heap. Main thread only.
#pragma once
#include "Types.h"
#include "Core/BitArray_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/HoleArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Render/Node_ZHdl.h"
#include "Render/ObjectDatas_ZHdl.h"

struct ObjectBank {
    s32             m_Users = 0;        // users sharing the bank
    BitArray_Z      m_InUse;            // one bit per object, set while handed out
    DynArray_Z<ObjectDatas_ZHdl, 32, 1, 0> m_Objects;
};

class ObjectBankManager_Z : public HeapObject_Z {
public:
    static constexpr s32 NB_BANK_NODES = 128;

                    ObjectBankManager_Z();          // the 128 bank nodes, none in use
    virtual         ~ObjectBankManager_Z();

    void            MarkHandles();                  // every bank object, then every bank node
    void            FreeBank(long bank);            // one user less; at 0 the bank goes
    // Hands an object back to its bank: its in-use bit is cleared and the caller's handle
    // nulled. Nothing happens when the bank does not hold that object.
    void            FreeObject(long bank, ObjectDatas_ZHdl& object);
    // Hands a bank node back: detached (its sons to its father), its son, object, data,
    // light, fog and agent links cleared, the caller's handle nulled; it stays in the pool.
    // NOTE: a node that is not a handed-out bank node is left alone, handle included.
    void            FreeNode(Node_ZHdl& node);

    Node_ZHdl&      GetBankNode(s32 k)              { return m_BankNodes[k]; }
    bool            IsBankNodeInUse(s32 k) const    { return m_NodeInUse.GetBit(k); }
    // Hands out the first free bank node (its in-use bit set); null when all are out.
    Node_ZHdl       GetFreeNode();
    // A new bank with users users: its number.
    s32             NewBank(s32 users);
    bool            IsBank(long bank) const         { return m_Banks.IsUsed(s32(bank)); }
    ObjectBank&     GetBank(long bank)              { return m_Banks[s32(bank)]; }
    // Adds an object to a bank (not in use); its index in the bank.
    s32             AddObject(long bank, const ObjectDatas_ZHdl& object);

private:
    HoleArray_Z<ObjectBank, 8>          m_Banks;
    DynArray_Z<Node_ZHdl, 32, 1, 0>     m_BankNodes;
    BitArray_Z                          m_NodeInUse;
};
