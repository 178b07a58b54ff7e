/*
 * Per-instance points data that tracks one slot in the points cache. The slot is freed when the
 * cache is invalidated or the data is destroyed. Each construction installs the collision hook
 * ForgetPoints, which invalidates the cache of any owner that is a PointsDatas_Z.
 */
#include "Geometry/PointsDatas_Z.h"
#include "Collision/CollisionHooks_Z.h"
#include "Collision/PointsCache_Z.h"
#include "Core/RVLGlobals.h"

PointsDatas_Z::PointsDatas_Z()
{
    CollisionHooks_Z::ForgetPoints = [](BaseObject_Z* owner) {
        if (PointsDatas_Z* p = dynamic_cast<PointsDatas_Z*>(owner)) p->InvalidCache();
    };
}

PointsDatas_Z::~PointsDatas_Z() { PointsDatas_Z::InvalidCache(); }

void PointsDatas_Z::Load(void** ppData) { ObjectDatas_Z::Load(ppData); }

// Always reports the cache as valid.
char PointsDatas_Z::IsCacheValid() { return 1; }

void PointsDatas_Z::SetCacheEntry(unsigned short slot, Object_ZHdl&) { m_CacheSlot = slot; }

void PointsDatas_Z::InvalidCache()
{
    // Frees the slot only when one is held and a cache exists. The slot is reset either way.
    if (m_CacheSlot != NO_CACHE_SLOT)
        if (PointsCache_Z* cache = gData.m_pPointsCache) cache->FreeEntry(m_CacheSlot);
    m_CacheSlot = NO_CACHE_SLOT;
}
