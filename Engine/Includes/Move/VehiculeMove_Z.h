// VehiculeMove_Z: the mover of vehicles.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"

HANDLE_CLASS_Z(VehiculeMove_Z)

class VehiculeMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(VehiculeMove_Z, LodMove_Z)
public:
                    VehiculeMove_Z();
    void            Load(void** ppData) override;
};
