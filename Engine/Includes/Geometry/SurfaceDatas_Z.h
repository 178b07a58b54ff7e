// SurfaceDatas_Z: the instance data of a patch surface: the hidden flag, its own patch
// bounds (PatchCache, used when the surface's points are kept per instance) and the slot of
// its deformed points in the points cache; its patch caches hold its slots in the instance
// collision cache (gData.m_pColSurfaceDatasCache), given back by InvalidCache and the
// destructor.
// Least form for now: the collision needs only; light maps and the record come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Geometry/PointsDatas_Z.h"
#include "Geometry/Surface_Z.h"

HANDLE_CLASS_Z(SurfaceDatas_Z)

class SurfaceDatas_Z : public PointsDatas_Z {
    REGISTRY_CLASS_Z(SurfaceDatas_Z, PointsDatas_Z)
public:
                    SurfaceDatas_Z();
                    ~SurfaceDatas_Z() override;     // gives its cache slots back
    void            Load(void** ppData) override;

    char            IsCacheValid() override;        // a points cache slot is held
    // Frees its points cache slot and the collision slots of its patches.
    void            InvalidCache() override;

    DynArray_Z<PatchCache, 32, 1, 0>& GetPatchCaches() { return m_PatchCaches; }
    // The instance collision cache took back the slot of one of its patches.
    void            ForgetColSlot(u16 patch, u16 slot);

protected:
    void            FreeColSlots();

    DynArray_Z<PatchCache, 32, 1, 0> m_PatchCaches;
};
