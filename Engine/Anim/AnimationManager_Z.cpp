#include "Anim/AnimationManager_Z.h"

AnimationManager_Z::AnimationManager_Z() {}
AnimationManager_Z::~AnimationManager_Z() {}
