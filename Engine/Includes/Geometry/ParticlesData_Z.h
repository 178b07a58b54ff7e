// ParticlesData_Z: the instance data of a particle system.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Render/ObjectDatas_Z.h"

HANDLE_CLASS_Z(ParticlesData_Z)

class ParticlesData_Z : public ObjectDatas_Z {
    REGISTRY_CLASS_Z(ParticlesData_Z, ObjectDatas_Z)
public:
                    ParticlesData_Z();
    void            Load(void** ppData) override;
};
