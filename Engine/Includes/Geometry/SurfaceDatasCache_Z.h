// SurfaceDatasCache_Z: the grid cache of deformed patch-surface instances
// (gData.m_pSurfaceDatasCache), 100 slots; the layout and hand-out of SurfaceCache_Z.
#pragma once
#include "Geometry/SurfaceCache_Z.h"

class SurfaceDatasCache_Z : public SurfaceCache_Z {
public:
                    SurfaceDatasCache_Z();
                    ~SurfaceDatasCache_Z() override;
    u16             GetFreeEntry(const BaseObject_ZHdl& owner, unsigned short tag) override;
};
