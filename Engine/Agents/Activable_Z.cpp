/*
 * Default construction, and a Load that only hands the data on to BaseObject_Z.
 */
#include "Agents/Activable_Z.h"

Activable_Z::Activable_Z() = default;

void Activable_Z::Load(void** ppData) { BaseObject_Z::Load(ppData); }
