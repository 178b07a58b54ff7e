/*
 * Hands out blocks of POINTS_PER_SLOT points from one buffer, reusing the least recently used
 * slot. GetFreeEntry tells that slot's former owner, if still alive, to forget its points through
 * the ForgetPoints hook, then records the new owner and tag. FreeEntry marks a slot free, and
 * GetPoints maps a slot to its block.
 */
#include "Collision/PointsCache_Z.h"
#include "Collision/CollisionHooks_Z.h"
#include "Core/BaseObject_Z.h"

PointsCache_Z::PointsCache_Z()
{
    m_pData = new Vec3f[NB_SLOTS * POINTS_PER_SLOT];
}

PointsCache_Z::~PointsCache_Z()
{
    // The owners let go while the cache is whole: one may die and give its slot back here.
    for (Entry& e : m_List.m_Nodes) e.m_Owner = BaseObject_ZHdl();
    delete[] m_pData;
    m_pData = nullptr;
}

u16 PointsCache_Z::GetFreeEntry(BaseObject_Z* owner, u16 tag)
{
    const u16 e = m_List.LeastRecentNode();
    Entry& entry = m_List.m_Nodes[e];
    if (entry.m_Tag != FREE_TAG)
        if (BaseObject_Z* former = entry.m_Owner.GetPtr(); former && CollisionHooks_Z::ForgetPoints)
            CollisionHooks_Z::ForgetPoints(former);
    entry.m_Owner = owner ? owner->GetHandle() : BaseObject_ZHdl();
    entry.m_Tag = tag;
    // List nodes sit one above their slot, so node e is slot e - 1, and FreeEntry adds the one
    // back.
    return u16(e - 1);
}

void PointsCache_Z::FreeEntry(u16 slot)
{
    if (slot < NB_SLOTS) m_List.m_Nodes[slot + 1].m_Tag = FREE_TAG;
}

Vec3f* PointsCache_Z::GetPoints(u16 slot) const
{
    return (slot < NB_SLOTS && m_pData) ? m_pData + (size_t)slot * POINTS_PER_SLOT : nullptr;
}
