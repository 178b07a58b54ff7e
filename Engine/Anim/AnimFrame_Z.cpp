#include "Anim/AnimFrame_Z.h"

AnimFrame_Z::AnimFrame_Z() = default;

void AnimFrame_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void AnimFrame_Z::DoStart(f32, f32, f32) {}
