/*
 * Empty construction, destruction and update; Update ignores its time step.
 */
#include "Geometry/EffectManager_Z.h"

EffectManager_Z::EffectManager_Z() {}
EffectManager_Z::~EffectManager_Z() {}
void EffectManager_Z::Update(f32) {}
