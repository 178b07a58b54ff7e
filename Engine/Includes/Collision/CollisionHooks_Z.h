// CollisionHooks_Z: what the collision caches ask of the geometry data that fill their
// slots, when a slot is taken for another owner: function pointers that those classes set
// when one of them is made (null: none was ever made, so no slot has such an owner).
#pragma once
#include "Types.h"

class BaseObject_Z;

struct CollisionHooks_Z {
    // A surface (ColSurfaceCache_Z) forgets the slot of its patch.
    static inline void (*ForgetSurfaceSlot)(BaseObject_Z* owner, u16 patch, u16 slot) = nullptr;
    // A surface instance (ColSurfaceDatasCache_Z) forgets the slot of its patch.
    static inline void (*ForgetSurfaceDatasSlot)(BaseObject_Z* owner, u16 patch, u16 slot) = nullptr;
    // Point data (PointsCache_Z) let their cached points go.
    static inline void (*ForgetPoints)(BaseObject_Z* owner) = nullptr;
};
