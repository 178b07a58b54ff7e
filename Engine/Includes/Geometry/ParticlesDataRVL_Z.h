// ParticlesDataRVL_Z: the console particle data, created for "ParticlesData".
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Geometry/ParticlesData_Z.h"

HANDLE_CLASS_Z(ParticlesDataRVL_Z)

class ParticlesDataRVL_Z : public ParticlesData_Z {
    REGISTRY_CLASS_Z(ParticlesDataRVL_Z, ParticlesData_Z)
public:
                    ParticlesDataRVL_Z();
    void            Load(void** ppData) override;
};
