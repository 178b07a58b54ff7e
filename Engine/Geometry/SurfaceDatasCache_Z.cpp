/*
 * Surface-data grid cache with 100 entries; GetFreeEntry forwards to the base.
 */
#include "Geometry/SurfaceDatasCache_Z.h"

SurfaceDatasCache_Z::SurfaceDatasCache_Z() : SurfaceCache_Z(100) {}
SurfaceDatasCache_Z::~SurfaceDatasCache_Z() {}
u16 SurfaceDatasCache_Z::GetFreeEntry(const BaseObject_ZHdl& owner, unsigned short tag)
{
    return SurfaceCache_Z::GetFreeEntry(owner, tag);
}
