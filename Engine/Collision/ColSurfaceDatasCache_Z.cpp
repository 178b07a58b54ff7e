#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Geometry/SurfaceDatas_Z.h"

ColSurfaceDatasCache_Z::ColSurfaceDatasCache_Z() = default;
ColSurfaceDatasCache_Z::~ColSurfaceDatasCache_Z() = default;

u16 ColSurfaceDatasCache_Z::GetFreeEntry(SurfaceDatas_Z* owner, u16 patch) { return TakeEntry(owner, patch); }

void ColSurfaceDatasCache_Z::ReleaseOwner(BaseObject_Z* owner, u16 patch, u16 slot)
{
    if (SurfaceDatas_Z* d = dynamic_cast<SurfaceDatas_Z*>(owner)) d->ForgetColSlot(patch, slot);
}
