#include "Geometry/SurfaceCache_Z.h"

SurfaceCache_Z::SurfaceCache_Z() {}
SurfaceCache_Z::~SurfaceCache_Z() {}
