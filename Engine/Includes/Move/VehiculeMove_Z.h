// VehiculeMove_Z: the mover of agents that move as vehicles: a character mover without world
// collision (0x400) and without collision volumes (0x1000); it moves where its ComputeNewPos
// puts it, faces its front and keeps the family's other steps.
// Created by the class registry ("VehiculeMove"), allocated in the main heap.
#pragma once
#include "Move/LodMove_Z.h"

HANDLE_CLASS_Z(VehiculeMove_Z)

class VehiculeMove_Z : public LodMove_Z {
    REGISTRY_CLASS_Z(VehiculeMove_Z, LodMove_Z)
public:
                    VehiculeMove_Z();
    void            Load(void** ppData) override;
    void            Init() override;
    void            Reset() override;
};
