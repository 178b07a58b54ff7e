#include "Geometry/LodData_Z.h"

LodData_Z::LodData_Z() = default;

void LodData_Z::Load(void** ppData) { ObjectDatas_Z::Load(ppData); }
