// PlayParticles_Z: the base of the particle players.
// Least form for now: constructs and loads only its base; the class's own fields come later.
// Not created by name itself: a base of registered classes.
#pragma once
#include "Agents/Manipulator_Z.h"

#include "Anim/PlayParticles_ZHdl.h"

class PlayParticles_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(PlayParticles_Z, Manipulator_Z)
public:
                    PlayParticles_Z();
    void            Load(void** ppData) override;
};
