#include "Collision/ColSurfaceDatasCache_Z.h"

ColSurfaceDatasCache_Z::ColSurfaceDatasCache_Z() {}
ColSurfaceDatasCache_Z::~ColSurfaceDatasCache_Z() {}
