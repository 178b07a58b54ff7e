#include "Move/SelfRunning_Z.h"

SelfRunning_Z::SelfRunning_Z() = default;

void SelfRunning_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
