#include "Geometry/SurfaceDatasCache_Z.h"

SurfaceDatasCache_Z::SurfaceDatasCache_Z() {}
SurfaceDatasCache_Z::~SurfaceDatasCache_Z() {}
