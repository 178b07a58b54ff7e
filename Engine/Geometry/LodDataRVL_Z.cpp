#include "Geometry/LodDataRVL_Z.h"

LodDataRVL_Z::LodDataRVL_Z() = default;

void LodDataRVL_Z::Load(void** ppData) { LodData_Z::Load(ppData); }
