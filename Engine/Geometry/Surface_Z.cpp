#include "Geometry/Surface_Z.h"

Surface_Z::Surface_Z() = default;

void Surface_Z::Load(void** ppData) { Points_Z::Load(ppData); }
