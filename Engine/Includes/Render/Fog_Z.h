// Fog_Z: a named fog resource ("Fog") without data of its own: its payload is its name.
// Height fog is HFog_Z. Created by the class registry, allocated in the main heap.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(Fog_Z)

class Fog_Z : public BaseObject_Z {
    REGISTRY_CLASS_Z(Fog_Z, BaseObject_Z)
public:
                    Fog_Z();
                    ~Fog_Z() override;
};
