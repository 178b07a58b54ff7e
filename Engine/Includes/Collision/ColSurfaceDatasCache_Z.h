// ColSurfaceDatasCache_Z: the collision cache of the patches of deformed instances
// (gData.m_pColSurfaceDatasCache): the layout of BaseColSurfaceCache_Z (ColSurfaceCache_Z.h),
// its slots owned by SurfaceDatas_Z instances, whose own patch caches hold the slot numbers.
#pragma once
#include "Collision/ColSurfaceCache_Z.h"


class ColSurfaceDatasCache_Z : public BaseColSurfaceCache_Z {
public:
                    ColSurfaceDatasCache_Z();
                    ~ColSurfaceDatasCache_Z() override;
    u16             GetFreeEntry(BaseObject_Z* owner, u16 patch);   // owner: a SurfaceDatas_Z

protected:
    void            ReleaseOwner(BaseObject_Z* owner, u16 patch, u16 slot) override;
};
