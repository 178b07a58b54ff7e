// SurfaceDataRVL_Z: the console patch-surface instance, created for "SurfaceDatas": adds the
// per-patch links into the instance grid cache (SurfaceDatasCache_Z) of a deformed instance,
// and a list of words read from the record and kept. Main thread only.
#pragma once
#include "Geometry/SurfaceDatas_Z.h"
#include "Geometry/SurfaceRVL_Z.h"

HANDLE_CLASS_Z(SurfaceDataRVL_Z)

class SurfaceDataRVL_Z : public SurfaceDatas_Z {
    REGISTRY_CLASS_Z(SurfaceDataRVL_Z, SurfaceDatas_Z)
public:
                    SurfaceDataRVL_Z();
                    ~SurfaceDataRVL_Z() override;
    // The base's record, then u32 n and n words, then the u32 count of draw cache links.
    void            Load(void** ppData) override;
    void            InvalidCache() override;        // and every grid link dropped
    void            ForgetDrawSlot(u16 patch, u16 slot);
    DynArray_Z<PatchRVLCache, 32, 1, 0>& GetDrawLinks() { return m_DrawLinks; }

private:
    DynArray_Z<PatchRVLCache, 32, 1, 0> m_DrawLinks;
    DynArray_Z<u32, 32, 1, 0> m_Words;
};
