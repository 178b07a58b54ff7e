/*
 * Activable agent whose loading defers entirely to Activable_Z.
 */
#include "Agents/Manipulator_Z.h"

Manipulator_Z::Manipulator_Z() = default;

void Manipulator_Z::Load(void** ppData) { Activable_Z::Load(ppData); }
