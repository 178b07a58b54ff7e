#include "Move/VehiculeMove_Z.h"

VehiculeMove_Z::VehiculeMove_Z() = default;

void VehiculeMove_Z::Load(void** ppData) { LodMove_Z::Load(ppData); }
