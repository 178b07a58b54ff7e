#include "Move/Ghost_Z.h"

Ghost_Z::Ghost_Z() = default;

void Ghost_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
