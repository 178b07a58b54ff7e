#include "Geometry/SurfaceDatas_Z.h"
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/CollisionHooks_Z.h"
#include "Core/RVLGlobals.h"

SurfaceDatas_Z::SurfaceDatas_Z()
{
    CollisionHooks_Z::ForgetSurfaceDatasSlot = [](BaseObject_Z* owner, u16 patch, u16 slot) {
        if (SurfaceDatas_Z* d = dynamic_cast<SurfaceDatas_Z*>(owner)) d->ForgetColSlot(patch, slot);
    };
}

SurfaceDatas_Z::~SurfaceDatas_Z()
{
    FreeColSlots();
    m_PatchCaches.Flush();
}

void SurfaceDatas_Z::Load(void** ppData) { PointsDatas_Z::Load(ppData); }

char SurfaceDatas_Z::IsCacheValid() { return m_CacheSlot != NO_CACHE_SLOT; }

void SurfaceDatas_Z::InvalidCache()
{
    PointsDatas_Z::InvalidCache();
    FreeColSlots();
}

void SurfaceDatas_Z::FreeColSlots()
{
    ColSurfaceDatasCache_Z* cache = gData.m_pColSurfaceDatasCache;
    for (PatchCache& pc : m_PatchCaches) {
        if (pc.m_ColSlot != Surface_Z::NO_SLOT && cache) cache->FreeEntry(pc.m_ColSlot);
        pc.m_ColSlot = Surface_Z::NO_SLOT;
    }
}

void SurfaceDatas_Z::ForgetColSlot(u16 patch, u16 slot)
{
    if (patch < m_PatchCaches.GetSize() && m_PatchCaches[patch].m_ColSlot == slot)
        m_PatchCaches[patch].m_ColSlot = Surface_Z::NO_SLOT;
}
