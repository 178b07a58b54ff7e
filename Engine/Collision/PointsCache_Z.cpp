#include "Collision/PointsCache_Z.h"

PointsCache_Z::PointsCache_Z() {}
PointsCache_Z::~PointsCache_Z() {}
