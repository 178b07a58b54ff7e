#include "Geometry/RotShape_Z.h"

RotShape_Z::RotShape_Z() = default;

void RotShape_Z::Load(void** ppData) { Points_Z::Load(ppData); }
