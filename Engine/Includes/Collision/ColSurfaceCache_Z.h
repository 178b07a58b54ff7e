// ColSurfaceCache_Z and its base BaseColSurfaceCache_Z: the collision caches of tessellated
// patches. Two program globals share this one layout: gData.m_pColSurfaceCache for surfaces
// whose points all instances share (owner: the Surface_Z) and gData.m_pColSurfaceDatasCache
// (ColSurfaceDatasCache_Z) for surfaces whose points each instance deforms (owner: the
// SurfaceDatas_Z). Each holds 50 slots of 57 Vec4f (the 25 points of a patch cut 4 x 4, then
// its 32 triangle normals, length in w) and a least-recently-used list of 52 nodes: node 0
// the head, node 51 the tail, node s + 1 stands for slot s; the node after the head is the
// most recently used. The slots (45 KB) are allocated once in the main heap; built at
// start-up, kept for the whole run. Main thread only.
#pragma once
#include "Types.h"
#include "Core/BaseObject_ZHdl.h"
#include "Core/Math_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Collision/LruSlots_Z.h"

class BaseColSurfaceCache_Z : public HeapObject_Z {
public:
    static constexpr s32 NB_SLOTS   = 50;
    static constexpr s32 NB_NODES   = NB_SLOTS + 2;
    static constexpr s32 HEAD       = 0;
    static constexpr s32 TAIL       = NB_NODES - 1;
    static constexpr s32 LOD        = 3;                            // a patch is cut LOD + 1 times a side
    static constexpr s32 NB_SEGS    = LOD + 1;
    static constexpr s32 NB_POINTS  = (NB_SEGS + 1) * (NB_SEGS + 1);   // 25
    static constexpr s32 SLOT_SIZE  = NB_POINTS + 2 * NB_SEGS * NB_SEGS;  // 57
    static constexpr u16 FREE       = 0xFFFF;

    struct CacheNode {
        BaseObject_ZHdl m_Owner;                    // the surface or instance that filled the slot
        u16         m_Patch = FREE;                 // its patch; FREE: the slot is free
        u16         m_Prev = 0;
        u16         m_Next = 0;
    };

                    BaseColSurfaceCache_Z();        // every slot free, the list in slot order
    virtual         ~BaseColSurfaceCache_Z();

    s32             GetLodCollision() const         { return LOD; }
    void            MoveToFront(u16 slot)           { m_List.MoveToFront(slot); }   // the most recently used
    // Frees a slot its owner gives up (the owner clears its own patch cache).
    void            FreeEntry(u16 slot);
    Vec4f*          GetSlot(u16 slot) const;        // SLOT_SIZE entries; null for a bad slot
    const CacheNode& GetNode(s32 i) const           { return m_List.m_Nodes[i]; }
    s32             GetNbUsed() const;              // slots with an owner

protected:
    // The least recently used slot (the node before the tail): its former owner's patch
    // cache forgets it (ReleaseOwner), the node gets owner and patch. The node does not move.
    u16             TakeEntry(BaseObject_Z* owner, u16 patch);
    virtual void    ReleaseOwner(BaseObject_Z* owner, u16 patch, u16 slot) = 0;

    LruSlots_Z<CacheNode, NB_SLOTS> m_List;
    Vec4f*          m_pData = nullptr;
};

class ColSurfaceCache_Z : public BaseColSurfaceCache_Z {
public:
                    ColSurfaceCache_Z();
                    ~ColSurfaceCache_Z() override;
    u16             GetFreeEntry(BaseObject_Z* owner, u16 patch);   // owner: a Surface_Z

protected:
    void            ReleaseOwner(BaseObject_Z* owner, u16 patch, u16 slot) override;
};
