#include "Geometry/RotShapeDataRVL_Z.h"

RotShapeDataRVL_Z::RotShapeDataRVL_Z() = default;

void RotShapeDataRVL_Z::Load(void** ppData) { RotShapeData_Z::Load(ppData); }
