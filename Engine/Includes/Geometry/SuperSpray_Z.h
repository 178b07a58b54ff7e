// SuperSpray_Z: a particle spray player.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Created by the class registry, allocated in the main heap.
#pragma once
#include "Anim/PlayParticles_Z.h"

HANDLE_CLASS_Z(SuperSpray_Z)

class SuperSpray_Z : public PlayParticles_Z {
    REGISTRY_CLASS_Z(SuperSpray_Z, PlayParticles_Z)
public:
                    SuperSpray_Z();
    void            Load(void** ppData) override;
};
