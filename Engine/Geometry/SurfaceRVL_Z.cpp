#include "Geometry/SurfaceRVL_Z.h"

SurfaceRVL_Z::SurfaceRVL_Z() = default;

void SurfaceRVL_Z::Load(void** ppData) { Surface_Z::Load(ppData); }
