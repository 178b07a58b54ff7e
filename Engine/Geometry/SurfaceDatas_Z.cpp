#include "Geometry/SurfaceDatas_Z.h"

SurfaceDatas_Z::SurfaceDatas_Z() = default;

void SurfaceDatas_Z::Load(void** ppData) { PointsDatas_Z::Load(ppData); }
