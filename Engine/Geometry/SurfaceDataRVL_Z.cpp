#include "Geometry/SurfaceDataRVL_Z.h"

SurfaceDataRVL_Z::SurfaceDataRVL_Z() = default;

void SurfaceDataRVL_Z::Load(void** ppData) { SurfaceDatas_Z::Load(ppData); }
