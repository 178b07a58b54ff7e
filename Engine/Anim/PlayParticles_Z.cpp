#include "Anim/PlayParticles_Z.h"

PlayParticles_Z::PlayParticles_Z() = default;

void PlayParticles_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
