// ParticlesData_Z: the instance data of a particle system.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(ParticlesData_Z)

class ParticlesData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(ParticlesData_Z, ObjectDatas_Z)
public:
                    ParticlesData_Z();
    void            Load(void** ppData) override;
};
