#include "Core/ConsoleInterp_Z.h"

ConsoleInterp_Z::ConsoleInterp_Z() = default;

void ConsoleInterp_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }
