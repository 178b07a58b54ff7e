/*
 * Surface-data cache built on the shared slot cache. When a used slot is taken over, its former
 * owner is told through a hook, if one is set.
 */
#include "Collision/ColSurfaceDatasCache_Z.h"
#include "Collision/CollisionHooks_Z.h"

ColSurfaceDatasCache_Z::ColSurfaceDatasCache_Z() = default;
ColSurfaceDatasCache_Z::~ColSurfaceDatasCache_Z() = default;

u16 ColSurfaceDatasCache_Z::GetFreeEntry(BaseObject_Z* owner, u16 patch) { return TakeEntry(owner, patch); }

void ColSurfaceDatasCache_Z::ReleaseOwner(BaseObject_Z* owner, u16 patch, u16 slot)
{
    if (CollisionHooks_Z::ForgetSurfaceDatasSlot) CollisionHooks_Z::ForgetSurfaceDatasSlot(owner, patch, slot);
}
