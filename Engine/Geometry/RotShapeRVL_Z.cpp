#include "Geometry/RotShapeRVL_Z.h"

RotShapeRVL_Z::RotShapeRVL_Z() = default;

void RotShapeRVL_Z::Load(void** ppData) { RotShape_Z::Load(ppData); }
