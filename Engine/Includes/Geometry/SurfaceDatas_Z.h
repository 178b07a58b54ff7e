// SurfaceDatas_Z: the instance data of a patch surface: its own patch bounds (PatchCache,
// used when the instance is deformed, data flag 8), one light-map record per patch (used
// with data flag 0x40000) and the slot of its deformed points in the points cache; its patch
// caches hold its slots in the instance collision cache (gData.m_pColSurfaceDatasCache),
// given back by InvalidCache and the destructor.
// Not created by name itself: a base of registered classes ("SurfaceDatas" makes the
// console class). Allocated in the main heap, owned by its node. Main thread only.
#pragma once
#include "Geometry/PointsDatas_Z.h"
#include "Geometry/Surface_Z.h"
#include "Render/Bitmap_Z.h"

HANDLE_CLASS_Z(SurfaceDatas_Z)

// Instance data flags of a surface.
enum : u32 {
    SURFDATA_DEFORMED   = 0x8,      // its own points: its own patch bounds and grids
    SURFDATA_LIGHTMAP_UV = 0x800,   // the grids carry the light-map coordinates
    SURFDATA_LIGHTMAP   = 0x40000,  // its light maps are bound
};

// The light map of one patch (36 bytes in records: 4 coordinates, then the bitmap's id).
struct LMInfo {
    static constexpr u32 DISK_SIZE = 36;
    Vec2f           m_UVs[4];                       // at corners 0 to 3
    Bitmap_ZHdl     m_LightMap;
};

class SurfaceDatas_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(SurfaceDatas_Z, PointsDatas_Z)
public:
                    SurfaceDatas_Z();
                    ~SurfaceDatas_Z() override;     // gives its cache slots back
    // The head, the patch caches and the light-map records.
    void            Load(void** ppData) override;
    void            EndLoad() override;             // the light maps
    int             MarkHandles() override;
    // A new "SurfaceDatas" of this name and flags; a deformed one gets patch caches for every
    // patch and the surface drops its precomputed collision data.
    void            Clone(ObjectDatas_ZHdl& clone, Object_ZHdl& object) override;

    char            IsCacheValid() override;        // a points cache slot is held
    // Stores the slot; a deformed instance moves it to the front of the points cache and
    // bounds its patches from the slot's points.
    void            SetCacheEntry(unsigned short slot, Object_ZHdl& object) override;
    // Frees its points cache slot and the collision slots of its patches.
    void            InvalidCache() override;

    DynArray_Z<PatchCache, 32, 1, 0>& GetPatchCaches() { return m_PatchCaches; }
    DynArray_Z<LMInfo, 32, 1, 0>& GetLightMaps()    { return m_LightMaps; }
    // The instance collision cache took back the slot of one of its patches.
    void            ForgetColSlot(u16 patch, u16 slot);

protected:
    void            FreeColSlots();

    DynArray_Z<PatchCache, 32, 1, 0> m_PatchCaches;
    DynArray_Z<LMInfo, 32, 1, 0> m_LightMaps;
};
