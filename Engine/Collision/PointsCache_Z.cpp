#include "Collision/PointsCache_Z.h"
#include "Geometry/PointsDatas_Z.h"

PointsCache_Z::PointsCache_Z()
{
    for (s32 i = 0; i < NB_ENTRIES; ++i) {
        m_Entries[i].m_Prev = u16(i > 0 ? i - 1 : 0);
        m_Entries[i].m_Next = u16(i < TAIL ? i + 1 : TAIL);
    }
    m_pData = new Vec3f[NB_SLOTS * POINTS_PER_SLOT];
}

PointsCache_Z::~PointsCache_Z()
{
    // The owners let go while the cache is whole: one may die and give its slot back here.
    for (Entry& e : m_Entries) e.m_Owner = BaseObject_ZHdl();
    delete[] m_pData;
    m_pData = nullptr;
}

u16 PointsCache_Z::GetFreeEntry(PointsDatas_Z* owner, u16 tag)
{
    const u16 e = m_Entries[TAIL].m_Prev;
    if (m_Entries[e].m_Tag != FREE_TAG)
        if (PointsDatas_Z* former = static_cast<PointsDatas_Z*>(m_Entries[e].m_Owner.GetPtr())) former->InvalidCache();
    m_Entries[e].m_Owner = owner ? owner->GetHandle() : BaseObject_ZHdl();
    m_Entries[e].m_Tag = tag;
    return u16(e - 1);
}

void PointsCache_Z::MoveToFront(u16 slot)
{
    if (slot >= NB_SLOTS) return;
    const u16 e = u16(slot + 1);
    Entry& entry = m_Entries[e];
    m_Entries[entry.m_Prev].m_Next = entry.m_Next;
    m_Entries[entry.m_Next].m_Prev = entry.m_Prev;
    entry.m_Next = m_Entries[HEAD].m_Next;
    entry.m_Prev = HEAD;
    m_Entries[m_Entries[HEAD].m_Next].m_Prev = e;
    m_Entries[HEAD].m_Next = e;
}

void PointsCache_Z::FreeEntry(u16 slot)
{
    if (slot < NB_SLOTS) m_Entries[slot + 1].m_Tag = FREE_TAG;
}

Vec3f* PointsCache_Z::GetPoints(u16 slot) const
{
    return (slot < NB_SLOTS && m_pData) ? m_pData + (size_t)slot * POINTS_PER_SLOT : nullptr;
}
