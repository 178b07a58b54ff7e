#include "Collision/ColSurfaceCache_Z.h"

ColSurfaceCache_Z::ColSurfaceCache_Z() {}
ColSurfaceCache_Z::~ColSurfaceCache_Z() {}
