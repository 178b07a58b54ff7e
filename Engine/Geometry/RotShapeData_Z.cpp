#include "Geometry/RotShapeData_Z.h"

RotShapeData_Z::RotShapeData_Z() = default;

void RotShapeData_Z::Load(void** ppData) { PointsDatas_Z::Load(ppData); }
