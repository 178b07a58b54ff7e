// PointsCache_Z: the least-recently-used pool of transformed point arrays (gData.m_pPointsCache,
// created by ProgramInit, kept for the whole run): 16 slots of 1,024 points that deforming
// objects (skins, animated surfaces) fill when a collision query needs their current
// vertices. A doubly linked list of 18 entries orders the slots: entry 0 the head, entry 17
// the tail, entry s + 1 carries slot s; the entry after the head is the most recently used.
// The points (192 KB) are allocated once in the main heap. Main thread only.
//
// Clients: when their data's slot is NO_CACHE_SLOT or not valid, InvalidCache, then
// GetFreeEntry, SetCacheEntry, MoveToFront and fill GetPoints; otherwise MoveToFront and read.
#pragma once
#include "Types.h"
#include "Core/BaseObject_ZHdl.h"
#include "Core/Math_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Collision/LruSlots_Z.h"


class PointsCache_Z : public HeapObject_Z {
public:
    static constexpr s32 NB_SLOTS        = 16;
    static constexpr s32 NB_ENTRIES      = NB_SLOTS + 2;
    static constexpr s32 HEAD            = 0;
    static constexpr s32 TAIL            = NB_ENTRIES - 1;
    static constexpr u32 POINTS_PER_SLOT = 1024;    // a client with more points must not use the cache
    static constexpr u16 FREE_TAG        = 0xFFFF;

    struct Entry {
        BaseObject_ZHdl m_Owner;                    // the owning PointsDatas_Z
        u16         m_Tag = FREE_TAG;               // FREE_TAG: the entry is free
        u16         m_Prev = 0;
        u16         m_Next = 0;
    };

                    PointsCache_Z();                // every entry free, the list in index order
    virtual         ~PointsCache_Z();

    // The least recently used slot (the entry before the tail), its former owner told to
    // give it up (InvalidCache); the entry gets owner and tag. The entry does not move.
    u16             GetFreeEntry(BaseObject_Z* owner, u16 tag);     // owner: a PointsDatas_Z
    void            MoveToFront(u16 slot)           { m_List.MoveToFront(slot); }   // the most recently used
    void            FreeEntry(u16 slot);            // owner tag FREE_TAG (PointsDatas_Z::InvalidCache)
    Vec3f*          GetPoints(u16 slot) const;      // POINTS_PER_SLOT points; null for a bad slot

    const Entry&    GetEntry(s32 i) const           { return m_List.m_Nodes[i]; }
    u32             GetNbPointsPerSlot() const      { return m_NbPointsPerSlot; }

private:
    LruSlots_Z<Entry, NB_SLOTS> m_List;
    u32             m_NbPointsPerSlot = POINTS_PER_SLOT;
    Vec3f*          m_pData = nullptr;
};
