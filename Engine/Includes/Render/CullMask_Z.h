// CullMask_Z: a zone that hides the objects behind it.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/SplineZone_Z.h"

HANDLE_CLASS_Z(CullMask_Z)

class CullMask_Z : public SplineZone_Z {
    REGISTRY_CLASS_Z(CullMask_Z, SplineZone_Z)
public:
                    CullMask_Z();
    void            Load(void** ppData) override;
};
