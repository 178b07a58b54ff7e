#include "Collision/ColSurfaceCache_Z.h"
#include "Collision/CollisionHooks_Z.h"
#include "Core/BaseObject_Z.h"

BaseColSurfaceCache_Z::BaseColSurfaceCache_Z()
{
    m_pData = new Vec4f[NB_SLOTS * SLOT_SIZE];
}

BaseColSurfaceCache_Z::~BaseColSurfaceCache_Z()
{
    // The owners let go while the cache is whole: one may die and give its slots back here.
    for (CacheNode& n : m_List.m_Nodes) n.m_Owner = BaseObject_ZHdl();
    delete[] m_pData;
    m_pData = nullptr;
}

u16 BaseColSurfaceCache_Z::TakeEntry(BaseObject_Z* owner, u16 patch)
{
    const u16 e = m_List.LeastRecentNode();
    CacheNode& node = m_List.m_Nodes[e];
    if (node.m_Patch != FREE)
        if (BaseObject_Z* former = node.m_Owner.GetPtr()) ReleaseOwner(former, node.m_Patch, u16(e - 1));
    node.m_Owner = owner ? owner->GetHandle() : BaseObject_ZHdl();
    node.m_Patch = patch;
    return u16(e - 1);
}

void BaseColSurfaceCache_Z::FreeEntry(u16 slot)
{
    if (slot >= NB_SLOTS) return;
    // The owner's handle stays until the slot is taken again: the owner may be the caller.
    m_List.m_Nodes[slot + 1].m_Patch = FREE;
}

Vec4f* BaseColSurfaceCache_Z::GetSlot(u16 slot) const
{
    return (slot < NB_SLOTS && m_pData) ? m_pData + (size_t)slot * SLOT_SIZE : nullptr;
}

s32 BaseColSurfaceCache_Z::GetNbUsed() const
{
    s32 n = 0;
    for (s32 i = 1; i <= NB_SLOTS; ++i) n += m_List.m_Nodes[i].m_Patch != FREE;
    return n;
}

ColSurfaceCache_Z::ColSurfaceCache_Z() = default;
ColSurfaceCache_Z::~ColSurfaceCache_Z() = default;

u16 ColSurfaceCache_Z::GetFreeEntry(BaseObject_Z* owner, u16 patch) { return TakeEntry(owner, patch); }

void ColSurfaceCache_Z::ReleaseOwner(BaseObject_Z* owner, u16 patch, u16 slot)
{
    if (CollisionHooks_Z::ForgetSurfaceSlot) CollisionHooks_Z::ForgetSurfaceSlot(owner, patch, slot);
}
