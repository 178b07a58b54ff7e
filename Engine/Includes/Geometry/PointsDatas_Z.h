// PointsDatas_Z: the per-node data of point-array objects; owns at most one slot of the
// points cache (gData.m_pPointsCache), taken by the deforming objects' collision queries
// and given back by InvalidCache or the destructor. Never created alone ("PointsData" has
// no factory); allocated in the main heap, owned by its node (or a skeleton). Main thread only.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(PointsDatas_Z)

class PointsDatas_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(PointsDatas_Z, ObjectDatas_Z)
public:
    static constexpr u16 NO_CACHE_SLOT = 0xFFFF;

                    PointsDatas_Z();
                    ~PointsDatas_Z() override;      // gives its cache slot back
    void            Load(void** ppData) override;

    virtual char    IsCacheValid();                 // 1 here: bare points never change
    // Stores the slot the cache gave; the object is not used here.
    virtual void    SetCacheEntry(unsigned short slot, Object_ZHdl& object);
    // Frees its cache entry (when it has one); the slot becomes NO_CACHE_SLOT.
    virtual void    InvalidCache();

    u16             GetCacheSlot() const            { return m_CacheSlot; }

protected:
    u16             m_CacheSlot = NO_CACHE_SLOT;
};
