// SurfaceCache_Z: the least-recently-used cache of tessellated patch grids (gData.m_pSurfaceCache,
// 1,000 slots, for surfaces drawn with their own points); SurfaceDatasCache_Z is the same for
// deformed instances (100 slots). A list of slots + 2 records (0 the head, the last the tail,
// record s + 1 standing for slot s) keeps the order of use; GetFreeEntry gives away the slot
// before the tail and tells its former owner (its draw cache link of that patch becomes
// 0xFFFF); users move a slot to the front when they use it. The five buffers of every slot
// come from one block of the main heap made at construction. Main thread only.
#pragma once
#include "Types.h"
#include "Core/BaseObject_ZHdl.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Math_Z.h"

// Patch_Z: one slot of the cache, a tessellated patch grid of level L using the first
// (L + 1)^2 entries of each buffer, row after row. The height fog writes the colours' alpha.
struct Patch_Z {
    Vec3f*          m_pPositions = nullptr;
    Vec3f*          m_pNormals = nullptr;
    u32*            m_pColors = nullptr;            // bytes R, G, B, A; the fog factor is A (SetFogAlpha)
    Vec2f*          m_pUVs = nullptr;
    Vec2f*          m_pLightMapUVs = nullptr;
};

class SurfaceCache_Z : public HeapObject_Z {
public:
    static constexpr u16 FREE = 0xFFFF;
    static constexpr s32 MAX_LEVEL = 10;
    static constexpr s32 GRID_VERTICES = (MAX_LEVEL + 1) * (MAX_LEVEL + 1);   // 121

    struct ListRecord {
        BaseObject_ZHdl m_Owner;                    // the surface or instance data
        u16         m_Tag = FREE;                   // the owner's patch; FREE: the slot is free
        u16         m_Spare = 0;
        u16         m_Prev = 0;
        u16         m_Next = 0;
    };

    explicit        SurfaceCache_Z(s32 nbSlots = 1000);
    virtual         ~SurfaceCache_Z();
    // The least recently used slot, given to (owner, tag); its former owner forgets it.
    virtual u16     GetFreeEntry(const BaseObject_ZHdl& owner, unsigned short tag);
    void            MoveToFront(u16 slot);
    Patch_Z*        GetSlot(u16 slot)               { return slot < m_nNbSlots ? &m_pSlots[slot] : nullptr; }
    s32             GetNbSlots() const              { return m_nNbSlots; }
    const ListRecord& GetRecord(s32 i) const        { return m_List[i]; }

protected:
    DynArray_Z<ListRecord, 32> m_List;
    u32             m_nSlotGroupSize = 1;
    s32             m_nNbSlots = 0;
    Patch_Z*        m_pSlots = nullptr;
    void*           m_pBlock = nullptr;             // every slot's buffers
};
